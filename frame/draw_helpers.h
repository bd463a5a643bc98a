// Drawing helpers over the media layer: aligned text, fonts by family and
// size, clamped colours with an optional alpha, zoom, angle, named blend
// kinds, counted sprites under a per-frame budget, the glow sprite, the
// start-of-frame step, the pointer hit test and the striped background.
#pragma once

#include <array>
#include <string>

// Sprite categories; each has its own per-frame budget.
constexpr int SPRITES_MAIN = 1;       // "Drawn Images"
constexpr int SPRITES_GLOW = 2;       // "Drawn Glow"
constexpr int SPRITES_PARTICLES = 3;  // "Drawn Particles"
constexpr int SPRITE_CATEGORIES = 20;

// The program's blend kinds (SetBlendKind).
constexpr int BLEND_KIND_SOLID = 0;
constexpr int BLEND_KIND_ALPHA = 1;
constexpr int BLEND_KIND_SHADE = 2;
constexpr int BLEND_KIND_LIGHT = 3;

// Alpha value that leaves the current alpha as it is.
constexpr float KEEP_ALPHA = 37171648.0f;
// Second zoom factor that stands for the first one.
constexpr float ZOOM_LIKE_X = -37171648.0f;

struct DrawHelperState {
    // Most sprites of each category that may be drawn in one frame.
    std::array<int, SPRITE_CATEGORIES> SpriteLimit{};
    // Sprites of each category drawn so far in this frame.
    std::array<int, SPRITE_CATEGORIES> SpritesDrawn{};
    // Counted sprites are drawn even in a frame a slow system does not
    // present: set for a frame whose picture must stay on screen (a run's last).
    bool DrawHiddenFrame = false;
    // The striped background's tint (r, g, b) and the tint it eases toward.
    std::array<float, 3> BackgroundColour{1.0f, 0.0f, 0.2f};
    std::array<float, 3> BackgroundTarget{1.0f, 0.0f, 0.2f};
};

extern DrawHelperState Draw;

// Start of a frame: clear 1 clears the screen; the counts of categories 1-10 restart.
void BeginFrame(int clear);
// No turn, scale 1, white, alpha 1, alpha blending.
void ResetDrawState();
// Colour channels clamped to 0-255 and truncated; alpha clamped to 0-1 unless KEEP_ALPHA.
void SetColourAlpha(float r, float g, float b, float alpha = KEEP_ALPHA);
// Draw scale; sy ZOOM_LIKE_X means the same as sx.
void SetZoom(float sx, float sy = ZOOM_LIKE_X);
// Draw rotation in degrees.
void SetAngle(float degrees);
// One of the BLEND_KIND_ values; anything else leaves the blend mode.
void SetBlendKind(int kind);
// Font of family 1-3 and size 0-8 (out of range: family 1, size 0).
void SelectFont(int family, int size);
// Text aligned by alignX/alignY: 0 left/top, 1 centre, 2 right/bottom.
void PrintText(int x, int y, const std::string& text, int alignX, int alignY);
// True when the pointer sampled at the end of the last frame lies strictly inside.
bool MouseOver(int x, int y, int w, int h);
// A counted sprite with its top-left corner at (x, y); dropped over the budget,
// and in a frame a slow system does not present (unless DrawHiddenFrame).
void DrawSprite(int image, float x, float y, int frame, int category);
// The sprite in category 1 plus an additive glow copy in category 2 sharing its centre.
void DrawGlowSprite(int image, float x, float y, int frame, int glowImage, float glowScale, float glowAlpha);
// The diagonal bands, tinted by BackgroundColour easing toward BackgroundTarget.
void DrawBackground();
