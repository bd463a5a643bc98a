// The drawing state and everything that turns a draw into renderer quads:
// colour, alpha, blend, rotation and scale with their matrix, the origin, the
// virtual area's scale to window pixels, primitives and images.
#include "media/media_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Hands quads to the renderer; on the headless back end drawing them also
// takes their virtual time, whole milliseconds as they add up.
void RenderQuads(int texture, int blend, const TVertex* corners, int quadCount) {
    if (Media.headless && Media.quadCostUs > 0) {
        Media.pendingCostUs += Media.quadCostUs * quadCount;
        const auto ms = static_cast<uint32_t>(Media.pendingCostUs / 1000);
        Media.virtualClock += ms;
        Media.pendingCostUs -= 1000.0 * ms;
    }
    Media.render->DrawQuads(texture, blend, corners, quadCount);
}

constexpr double PI = 3.14159265358979323846;

uint8_t AlphaByte() {
    float a = std::isfinite(Media.colorAlpha) ? std::clamp(Media.colorAlpha, 0.0f, 1.0f) : 0.0f;
    return static_cast<uint8_t>(std::lround(a * 255.0f));
}

void UpdateMatrix() {
    // Sprites set a turn and then a zoom: the second call reuses the first's
    // cosine and sine (a NaN turn never equals itself and is worked out anew).
    if (Media.tformRot != Media.tformRotCached) {
        double theta = static_cast<double>(Media.tformRot) * PI / 180.0;
        Media.tformCos = std::cos(theta);
        Media.tformSin = std::sin(theta);
        Media.tformRotCached = Media.tformRot;
    }
    double c = Media.tformCos;
    double s = Media.tformSin;
    Media.tformIx = static_cast<float>(c * Media.tformScaleX);
    Media.tformIy = static_cast<float>(-s * Media.tformScaleY);
    Media.tformJx = static_cast<float>(s * Media.tformScaleX);
    Media.tformJy = static_cast<float>(c * Media.tformScaleY);
}

float WindowScaleX() { return Media.vresWidth > 0 ? static_cast<float>(Media.windowWidth) / static_cast<float>(Media.vresWidth) : 1.0f; }
float WindowScaleY() { return Media.vresHeight > 0 ? static_cast<float>(Media.windowHeight) / static_cast<float>(Media.vresHeight) : 1.0f; }

// A corner at (u, v) from the handle, placed at virtual (x, y).
TVertex Corner(float x, float y, float u, float v, float s, float t, float wx, float wy, uint8_t alpha) {
    TVertex c;
    c.x = (x + Media.originX + u * Media.tformIx + v * Media.tformIy) * wx;
    c.y = (y + Media.originY + u * Media.tformJx + v * Media.tformJy) * wy;
    c.u = s;
    c.v = t;
    c.r = static_cast<uint8_t>(Media.colorRed);
    c.g = static_cast<uint8_t>(Media.colorGreen);
    c.b = static_cast<uint8_t>(Media.colorBlue);
    c.a = alpha;
    return c;
}

}  // namespace

void ResetDrawingContext() {
    Media.colorRed = Media.colorGreen = Media.colorBlue = 255;
    Media.colorAlpha = 1.0f;
    Media.clsRed = Media.clsGreen = Media.clsBlue = 0;
    Media.lineWidth = 1.0f;
    Media.tformRot = 0;
    Media.tformScaleX = Media.tformScaleY = 1;
    UpdateMatrix();
    Media.originX = Media.originY = 0;
    Media.imageFont = 0;
    Media.blendMode = BLEND_MASK;
    Media.vresWidth = Media.windowWidth;
    Media.vresHeight = Media.windowHeight;
    Media.vresMouseXScale = Media.vresMouseYScale = 1;
}

void EmitQuad(int texture, float x, float y, float u0, float v0, float u1, float v1,
              float s0, float t0, float s1, float t1) {
    if (!Media.render) return;
    float wx = WindowScaleX();
    float wy = WindowScaleY();
    uint8_t alpha = AlphaByte();
    TVertex q[4] = {
        Corner(x, y, u0, v0, s0, t0, wx, wy, alpha),
        Corner(x, y, u1, v0, s1, t0, wx, wy, alpha),
        Corner(x, y, u1, v1, s1, t1, wx, wy, alpha),
        Corner(x, y, u0, v1, s0, t1, wx, wy, alpha),
    };
    RenderQuads(texture, Media.blendMode, q, 1);
}

void SetColor(int r, int g, int b) {
    Media.colorRed = std::clamp(r, 0, 255);
    Media.colorGreen = std::clamp(g, 0, 255);
    Media.colorBlue = std::clamp(b, 0, 255);
}

void SetAlpha(float a) { Media.colorAlpha = a; }
float GetAlpha() { return Media.colorAlpha; }
void SetBlend(int mode) { Media.blendMode = mode; }
int GetBlend() { return Media.blendMode; }

void SetDrawRotation(float degrees) {
    Media.tformRot = degrees;
    UpdateMatrix();
}

void SetDrawScale(float sx, float sy) {
    Media.tformScaleX = sx;
    Media.tformScaleY = sy;
    UpdateMatrix();
}

void GetDrawScale(float& sx, float& sy) {
    sx = Media.tformScaleX;
    sy = Media.tformScaleY;
}

void SetDrawOrigin(float x, float y) {
    Media.originX = x;
    Media.originY = y;
}

void SetLineWidth(float width) { Media.lineWidth = width; }

void DrawRect(float x, float y, float w, float h) { EmitQuad(0, x, y, 0, 0, w, h, 0, 0, 1, 1); }

void Plot(float x, float y) { EmitQuad(0, x, y, 0, 0, 1, 1, 0, 0, 1, 1); }

void DrawLine(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) {
        Plot(x1, y1);
        return;
    }
    // A quad along the line, half the width to each side, turned with the
    // drawing rotation about the first end.
    float nx = -dy / length * Media.lineWidth * 0.5f;
    float ny = dx / length * Media.lineWidth * 0.5f;
    if (!Media.render) return;
    float wx = WindowScaleX();
    float wy = WindowScaleY();
    uint8_t alpha = AlphaByte();
    TVertex q[4] = {
        Corner(x1, y1, nx, ny, 0, 0, wx, wy, alpha),
        Corner(x1, y1, dx + nx, dy + ny, 1, 0, wx, wy, alpha),
        Corner(x1, y1, dx - nx, dy - ny, 1, 1, wx, wy, alpha),
        Corner(x1, y1, -nx, -ny, 0, 1, wx, wy, alpha),
    };
    RenderQuads(0, Media.blendMode, q, 1);
}

void DrawOval(float x, float y, float w, float h) {
    if (!Media.render || !(w > 0.0f) || !(h > 0.0f)) return;
    float wx = WindowScaleX();
    float wy = WindowScaleY();
    uint8_t alpha = AlphaByte();
    float rx = w * 0.5f;
    float ry = h * 0.5f;
    // Enough segments that the outline stays smooth at any size on screen.
    float pixels = std::max(rx * std::fabs(Media.tformScaleX) * wx, ry * std::fabs(Media.tformScaleY) * wy);
    int segments = std::clamp(static_cast<int>(pixels), 12, 256);
    TVertex centre = Corner(x, y, rx, ry, 0, 0, wx, wy, alpha);
    std::vector<TVertex> quads;
    quads.reserve(static_cast<size_t>(segments) * 4);
    for (int i = 0; i < segments; i++) {
        double a0 = 2.0 * PI * i / segments;
        double a1 = 2.0 * PI * (i + 1) / segments;
        TVertex p0 = Corner(x, y, rx + rx * static_cast<float>(std::cos(a0)), ry + ry * static_cast<float>(std::sin(a0)), 0, 0, wx, wy, alpha);
        TVertex p1 = Corner(x, y, rx + rx * static_cast<float>(std::cos(a1)), ry + ry * static_cast<float>(std::sin(a1)), 0, 0, wx, wy, alpha);
        // A triangle is a quad whose last two corners meet.
        quads.insert(quads.end(), {centre, p0, p1, p1});
    }
    RenderQuads(0, Media.blendMode, quads.data(), segments);
}

namespace {

// True when a texel with alpha 0 leaves the target as it was in this blend
// mode: the alpha test drops it, or it adds or mixes in nothing. Solid draws
// write every texel and shaded ones multiply by its colour.
bool TrimmableBlend(int blend) { return blend == BLEND_MASK || blend == BLEND_ALPHA || blend == BLEND_LIGHT; }

// Window pixels one texel spans along its shorter side. Outlines keep a
// sixteenth of a texel or more around what shows; at under a quarter pixel a
// texel, that margin would come near what a rasteriser rounds corners by.
float TexelSpan(float wx, float wy) {
    float across = std::hypot(Media.tformIx * wx, Media.tformJx * wy);
    float down = std::hypot(Media.tformIy * wx, Media.tformJy * wy);
    return std::min(across, down);
}

constexpr float TRIM_MIN_TEXEL_SPAN = 0.25f;

// The cell at (px, py) of the texture placed as EmitQuad would place it, as
// its outline: a fan of quads from the outline's first corner (an odd fan
// ends in a triangle, a quad whose last corner repeats). Cut, the rim between
// the outline and the cell's sides follows as triangles that overlap neither
// the outline nor each other.
void EmitOutline(const TImage& img, const TCellOutline& outline, float x, float y, float px, float py, float wx,
                 float wy, bool cut) {
    float tw = static_cast<float>(img.texWidth);
    float th = static_cast<float>(img.texHeight);
    uint8_t alpha = AlphaByte();
    auto place = [&](float cx, float cy) {
        return Corner(x, y, cx - img.handleX, cy - img.handleY, (px + cx) / tw, (py + cy) / th, wx, wy, alpha);
    };
    const int n = outline.count;
    std::array<TVertex, 8> corner{};
    for (int i = 0; i < n; i++) corner[static_cast<size_t>(i)] = place(outline.x[static_cast<size_t>(i)], outline.y[static_cast<size_t>(i)]);
    // At most 3 quads of fan and 8 + 4 rim triangles.
    std::array<TVertex, 4 * 16> quads{};
    int quadCount = 0;
    auto add = [&](const TVertex& a, const TVertex& b, const TVertex& c, const TVertex& d) {
        if (quadCount == 16) return;
        TVertex* q = quads.data() + static_cast<size_t>(quadCount++) * 4;
        q[0] = a;
        q[1] = b;
        q[2] = c;
        q[3] = d;
    };
    for (int k = 1; k + 1 < n; k += 2)
        add(corner[0], corner[static_cast<size_t>(k)], corner[static_cast<size_t>(k + 1)],
            corner[static_cast<size_t>(k + 2 < n ? k + 2 : k + 1)]);
    if (cut) {
        // Each outline edge takes the cell corner farthest out along its
        // outward normal (the triangle between them lies outside the outline),
        // and between two edges the corner at which the next edge's farthest
        // one is reached is fanned from their shared outline corner.
        float w = static_cast<float>(img.width);
        float h = static_cast<float>(img.height);
        const float sideX[4] = {0, w, w, 0};
        const float sideY[4] = {0, 0, h, h};
        auto reach = [&](int edge, int k) {
            size_t a = static_cast<size_t>(edge % n), b = static_cast<size_t>((edge + 1) % n);
            float nx = outline.y[b] - outline.y[a], ny = outline.x[a] - outline.x[b];
            return nx * sideX[k % 4] + ny * sideY[k % 4];
        };
        // One with no area in cell units (where the outline runs along a side
        // of the cell) is left out: its rounded window corners could still
        // take a pixel of the outline.
        auto addTriangle = [&](float ax, float ay, float bx, float by, float qx, float qy) {
            if ((bx - ax) * (qy - ay) - (by - ay) * (qx - ax) == 0) return;
            TVertex c = place(qx, qy);
            add(place(ax, ay), place(bx, by), c, c);
        };
        // The first corner reached; the walk round the outline ends there.
        int k = 0;
        for (int c = 1; c < 4; c++)
            if (reach(0, c) > reach(0, k)) k = c;
        for (int i = 0; i < n; i++) {
            size_t a = static_cast<size_t>(i), b = static_cast<size_t>((i + 1) % n);
            addTriangle(outline.x[a], outline.y[a], outline.x[b], outline.y[b], sideX[k % 4], sideY[k % 4]);
            int steps = 0;
            while (steps < 4 && reach(i + 1, k + 1) > reach(i + 1, k)) {
                addTriangle(outline.x[b], outline.y[b], sideX[k % 4], sideY[k % 4], sideX[(k + 1) % 4], sideY[(k + 1) % 4]);
                k++;
                steps++;
            }
        }
    }
    RenderQuads(img.texture, Media.blendMode, quads.data(), quadCount);
}

}  // namespace

int CellGeometryByDefault() { return std::getenv("SHREW_WHOLE_CELLS") ? CELLS_WHOLE : CELLS_TRIMMED; }

void SetCellGeometry(int mode) {
    if (mode >= CELLS_TRIMMED && mode <= CELLS_CUT) Media.cellGeometry = mode;
}

int CellGeometry() { return Media.cellGeometry; }

void DrawImageAt(int image, float x, float y, int frame) {
    TImage* img = ImageAt(image);
    if (!img || !Media.render || frame < 0 || frame >= img->frames) return;
    if (!img->texture && !UploadImage(*img)) return;
    int column = frame % img->columns;
    int row = frame / img->columns;
    float px = static_cast<float>(1 + column * (img->width + 2));
    float py = static_cast<float>(1 + row * (img->height + 2));
    float tw = static_cast<float>(img->texWidth);
    float th = static_cast<float>(img->texHeight);
    float w = static_cast<float>(img->width);
    float h = static_cast<float>(img->height);
    // Mip-mapped images blur over a distance that grows as they shrink, so
    // they keep their whole cells.
    if (Media.cellGeometry != CELLS_WHOLE && Media.render->drawsOutlines && TrimmableBlend(Media.blendMode) &&
        !(img->flags & IMAGE_MIPMAPPED) && static_cast<size_t>(frame) < img->outlines.size()) {
        const TCellOutline& outline = img->outlines[static_cast<size_t>(frame)];
        float wx = WindowScaleX();
        float wy = WindowScaleY();
        bool cut = Media.cellGeometry == CELLS_CUT;
        if (outline.count == 0 && !cut) return;
        if (outline.count >= 3 && !outline.whole && TexelSpan(wx, wy) >= TRIM_MIN_TEXEL_SPAN) {
            EmitOutline(*img, outline, x, y, px, py, wx, wy, cut);
            return;
        }
    }
    EmitQuad(img->texture, x, y, -img->handleX, -img->handleY, w - img->handleX, h - img->handleY,
             px / tw, py / th, (px + w) / tw, (py + h) / th);
}
