// Drawing helpers over the media layer: colours, zoom, blend kinds, aligned
// text, the counted sprites with their per-frame budgets, and the striped
// background. Depends on the frame routine (presented frames, the pointer
// sample), the display modes (the virtual area) and the common assets (fonts).
#include "frame/draw_helpers.h"

#include "frame/assets.h"
#include "frame/display_modes.h"
#include "frame/frame_state.h"
#include "media/media.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

DrawHelperState Draw;

namespace {

// Bands of the background start this bright and gain one step per band.
constexpr float BACKGROUND_START_BRIGHTNESS = 25.0f;
// The tint closes this fraction of its distance to the target per frame.
constexpr float BACKGROUND_EASE = 16.0f;
// Below this distance the tint snaps to its target.
constexpr float BACKGROUND_SNAP = 0.005f;
// The bands: one for every BACKGROUND_BAND_ROWS rows of the virtual area,
// turned this many degrees, each BACKGROUND_BAND_HEIGHT thick and
// BACKGROUND_BAND_STEP below the one before, so that each overlaps the next.
constexpr int BACKGROUND_BAND_ROWS = 10;
constexpr float BACKGROUND_BAND_STEP = 3.0f * BACKGROUND_BAND_ROWS;
constexpr float BACKGROUND_ANGLE = -45.0f;
constexpr float BACKGROUND_BAND_HEIGHT = 30.0f;
// How far a band still reaches under the next one, in virtual units: well
// past any rounding of the next band's edge.
constexpr float BACKGROUND_BAND_OVERLAP = 4.0f;

bool ValidCategory(int category) { return category >= 0 && category < SPRITE_CATEGORIES; }

// Takes one sprite of the category's budget; false when the budget is spent.
bool TakeSprite(int category) {
    if (!ValidCategory(category)) return false;
    size_t c = static_cast<size_t>(category);
    if (Draw.SpritesDrawn[c] >= Draw.SpriteLimit[c]) return false;
    Draw.SpritesDrawn[c]++;
    return true;
}

int ColourByte(float value) { return Trunc(std::clamp(value, 0.0f, 255.0f)); }

}  // namespace

void BeginFrame(int clear) {
    if (clear == 1) Cls();
    for (int c = 1; c <= 10; c++) Draw.SpritesDrawn[static_cast<size_t>(c)] = 0;
}

void ResetDrawState() {
    SetDrawRotation(0);
    SetDrawScale(1, 1);
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetBlendKind(BLEND_KIND_ALPHA);
}

void SetColourAlpha(float r, float g, float b, float alpha) {
    SetColor(ColourByte(r), ColourByte(g), ColourByte(b));
    if (alpha == KEEP_ALPHA) return;
    // A NaN alpha would survive the clamp and poison every later GetAlpha().
    SetAlpha(std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f));
}

void SetZoom(float sx, float sy) { SetDrawScale(sx, sy == ZOOM_LIKE_X ? sx : sy); }

void SetAngle(float degrees) { SetDrawRotation(degrees); }

void SetBlendKind(int kind) {
    switch (kind) {
        case BLEND_KIND_SOLID: SetBlend(BLEND_SOLID); break;
        case BLEND_KIND_ALPHA: SetBlend(BLEND_ALPHA); break;
        case BLEND_KIND_SHADE: SetBlend(BLEND_SHADE); break;
        case BLEND_KIND_LIGHT: SetBlend(BLEND_LIGHT); break;
        default: break;
    }
}

void SelectFont(int family, int size) {
    if (family < 1 || family > 3) family = 1;
    if (size < 0 || size > 8) size = 0;
    SetDrawFont(Assets.SizedFonts[static_cast<size_t>((family - 1) * 10 + size)]);
}

void PrintText(int x, int y, const std::string& text, int alignX, int alignY) {
    if (alignX == 1) x -= TextWidthOf(text) / 2;
    if (alignX == 2) x -= TextWidthOf(text);
    if (alignY == 1) y -= TextHeightOf() / 2;
    if (alignY == 2) y -= TextHeightOf();
    DrawTextAt(text, static_cast<float>(x), static_cast<float>(y));
}

bool MouseOver(int x, int y, int w, int h) {
    // 64-bit sums: a box given at the edge of the int range must not overflow.
    int64_t px = Frame.PointerX;
    int64_t py = Frame.PointerY;
    return px > x && py > y && px < int64_t{x} + w && py < int64_t{y} + h;
}

void DrawSprite(int image, float x, float y, int frame, int category) {
    if (!FramePresented() && !Draw.DrawHiddenFrame) return;
    float sx = 1, sy = 1;
    GetDrawScale(sx, sy);
    if (!TakeSprite(category)) return;
    DrawImageAt(image, x + static_cast<float>(ImageWidth(image)) * sx / 2,
                y + static_cast<float>(ImageHeight(image)) * sy / 2, frame);
}

void DrawGlowSprite(int image, float x, float y, int frame, int glowImage, float glowScale, float glowAlpha) {
    if (!FramePresented() && !Draw.DrawHiddenFrame) return;
    float sx = 1, sy = 1;
    GetDrawScale(sx, sy);
    float alpha = GetAlpha();
    int mode = GetBlend();
    // Both copies share the main image's centre at the caller's scale.
    float centreX = x + static_cast<float>(ImageWidth(image)) * sx / 2;
    float centreY = y + static_cast<float>(ImageHeight(image)) * sy / 2;

    if (TakeSprite(SPRITES_MAIN)) DrawImageAt(image, centreX, centreY, frame);

    SetDrawScale(sx * glowScale, sy * glowScale);
    SetAlpha(alpha * glowAlpha);
    SetBlendKind(BLEND_KIND_LIGHT);
    if (TakeSprite(SPRITES_GLOW)) DrawImageAt(ImageFrames(glowImage) > 0 ? glowImage : image, centreX, centreY, frame);

    SetDrawScale(sx, sy);
    SetAlpha(alpha);
    SetBlend(mode);
}

void DrawBackground() {
    ResetDrawState();
    std::array<float, 3>& tint = Draw.BackgroundColour;
    const std::array<float, 3>& target = Draw.BackgroundTarget;
    for (size_t c = 0; c < 3; c++) tint[c] -= (tint[c] - target[c]) / BACKGROUND_EASE;
    for (size_t c = 0; c < 3; c++)
        if (std::fabs(tint[c] - target[c]) < BACKGROUND_SNAP) tint[c] = target[c];

    SetAngle(BACKGROUND_ANGLE);
    // Each band is drawn down to a little past the top of the next one, which
    // covers the rest of it anyway: the same pixels with a third less to fill.
    // A renderer that moves corners to whole pixels may then place a shared
    // edge's pixels differently, so there every band is drawn whole.
    const float nextTop = BACKGROUND_BAND_STEP * std::cos(BACKGROUND_ANGLE * std::numbers::pi_v<float> / 180.0f);
    const float trimmedHeight = RendererKeepsCorners()
                                    ? std::min(BACKGROUND_BAND_HEIGHT, nextTop + BACKGROUND_BAND_OVERLAP)
                                    : BACKGROUND_BAND_HEIGHT;
    float brightness = BACKGROUND_START_BRIGHTNESS;
    for (int i = 0; i <= Display.VirtualHeight; i += BACKGROUND_BAND_ROWS) {
        brightness += 1;
        const bool last = i + BACKGROUND_BAND_ROWS > Display.VirtualHeight;
        const float top = BACKGROUND_BAND_STEP * static_cast<float>(i / BACKGROUND_BAND_ROWS);
        SetColourAlpha(brightness * tint[0], brightness * tint[1], brightness * tint[2]);
        DrawRect(-100, top, static_cast<float>(Display.VirtualWidth) + 1800,
                 last ? BACKGROUND_BAND_HEIGHT : trimmedHeight);
    }
    ResetDrawState();
}
