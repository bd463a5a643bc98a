// Cell outlines: the convex polygon around a cell's visible texels that the
// renderers draw instead of the whole cell. It is the cell's bounding box cut
// by the four 45-degree lines that touch the visible texels, an octagon at
// most; all its corners fall on sixteenths of a texel, so they are exact in
// floats.
#include "media/media_internal.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this share of its bounding box the octagon is worth its extra
// triangles; above it the box (one quad) is drawn. A software rasteriser
// spends about as much on each extra triangle of a sprite as on a tenth of
// a 32-pixel sprite's pixels, and shades the blocks along every inner edge
// twice, so the octagon must save a good deal to pay.
constexpr float OUTLINE_OCTAGON_SHARE = 0.6f;

struct TPoint {
    float x, y;
};

// The part of a convex polygon where a * x + b * y <= c.
std::vector<TPoint> ClipBelow(const std::vector<TPoint>& polygon, float a, float b, float c) {
    std::vector<TPoint> kept;
    size_t n = polygon.size();
    for (size_t i = 0; i < n; i++) {
        const TPoint& p = polygon[i];
        const TPoint& q = polygon[(i + 1) % n];
        float dp = a * p.x + b * p.y - c;
        float dq = a * q.x + b * q.y - c;
        if (dp <= 0) kept.push_back(p);
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
            float t = dp / (dp - dq);
            kept.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
    }
    return kept;
}

float Area(const std::vector<TPoint>& polygon) {
    float twice = 0;
    for (size_t i = 0; i < polygon.size(); i++) {
        const TPoint& p = polygon[i];
        const TPoint& q = polygon[(i + 1) % polygon.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) * 0.5f;
}

// Drops corners that repeat their neighbour or lie on the line through both.
std::vector<TPoint> Simplify(const std::vector<TPoint>& polygon) {
    std::vector<TPoint> out;
    size_t n = polygon.size();
    for (size_t i = 0; i < n; i++) {
        const TPoint& prev = polygon[(i + n - 1) % n];
        const TPoint& p = polygon[i];
        const TPoint& next = polygon[(i + 1) % n];
        float cross = (p.x - prev.x) * (next.y - p.y) - (p.y - prev.y) * (next.x - p.x);
        if (cross != 0) out.push_back(p);
    }
    return out;
}

TCellOutline FromPolygon(const std::vector<TPoint>& polygon) {
    TCellOutline outline;
    outline.count = static_cast<int>(std::min<size_t>(polygon.size(), outline.x.size()));
    for (int i = 0; i < outline.count; i++) {
        outline.x[static_cast<size_t>(i)] = polygon[static_cast<size_t>(i)].x;
        outline.y[static_cast<size_t>(i)] = polygon[static_cast<size_t>(i)].y;
    }
    return outline;
}

}  // namespace

TCellOutline CellOutline(const uint8_t* rgba, int stride, int width, int height, float margin) {
    TCellOutline outline;
    if (!rgba || width <= 0 || height <= 0) return outline;
    // Extremes over the corners of every visible texel's square: x, y, x + y, x - y.
    int minX = width, maxX = 0, minY = height, maxY = 0;
    int minSum = width + height, maxSum = 0, minDiff = width, maxDiff = -height;
    bool any = false;
    for (int j = 0; j < height; j++) {
        const uint8_t* row = rgba + static_cast<size_t>(j) * static_cast<size_t>(stride);
        for (int i = 0; i < width; i++) {
            if (row[static_cast<size_t>(i) * 4 + 3] == 0) continue;
            any = true;
            minX = std::min(minX, i);
            maxX = std::max(maxX, i + 1);
            minY = std::min(minY, j);
            maxY = std::max(maxY, j + 1);
            minSum = std::min(minSum, i + j);
            maxSum = std::max(maxSum, i + j + 2);
            minDiff = std::min(minDiff, i - j - 1);
            maxDiff = std::max(maxDiff, i - j + 1);
        }
    }
    if (!any) return outline;

    // A square margin: the axis sides move out by `margin`, the diagonal
    // ones by twice that in x + y, which is the same square's reach.
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    float x0 = std::max(0.0f, static_cast<float>(minX) - margin);
    float x1 = std::min(w, static_cast<float>(maxX) + margin);
    float y0 = std::max(0.0f, static_cast<float>(minY) - margin);
    float y1 = std::min(h, static_cast<float>(maxY) + margin);
    std::vector<TPoint> box = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::vector<TPoint> octagon = box;
    octagon = ClipBelow(octagon, -1, -1, -(static_cast<float>(minSum) - 2 * margin));
    octagon = ClipBelow(octagon, 1, 1, static_cast<float>(maxSum) + 2 * margin);
    octagon = ClipBelow(octagon, -1, 1, -(static_cast<float>(minDiff) - 2 * margin));
    octagon = ClipBelow(octagon, 1, -1, static_cast<float>(maxDiff) + 2 * margin);
    octagon = Simplify(octagon);

    if (octagon.size() >= 3 && octagon.size() <= 8 && Area(octagon) < Area(box) * OUTLINE_OCTAGON_SHARE)
        return FromPolygon(octagon);
    outline = FromPolygon(box);
    outline.whole = x0 == 0 && y0 == 0 && x1 == w && y1 == h;
    return outline;
}
