// A scene for comparing images drawn as their cells' outlines with the same
// images drawn as whole cells: sprites of awkward shapes, nearest and
// filtered, at many turns, zooms and fractional places, over a patterned
// ground so that every blend mode shows what it touched.
#pragma once

#include "media/media.h"
#include "scratch_folder.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace trim_scene {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr int CELL = 16;

// Four cells in a row: a ring with a soft edge (alpha ramps), a blob in one
// corner, one diagonal line of texels, and a cell with nothing in it. The
// mask colour (black) fills what is not drawn.
inline std::vector<uint8_t> SheetPixels() {
    std::vector<uint8_t> rgba(static_cast<size_t>(CELL * 4 * CELL) * 4, 0);
    auto put = [&](int cell, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = rgba.data() + (static_cast<size_t>(y) * CELL * 4 + static_cast<size_t>(cell * CELL + x)) * 4;
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    };
    for (int y = 0; y < CELL; y++) {
        for (int x = 0; x < CELL; x++) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - 8.0f, static_cast<float>(y) + 0.5f - 7.0f);
            if (d < 6.5f && d > 2.0f)
                put(0, x, y, static_cast<uint8_t>(40 + 13 * x), static_cast<uint8_t>(250 - 11 * y), 90,
                    static_cast<uint8_t>(d > 5.5f ? 110 : 255));
            if (x >= 11 && y >= 10 && (x + y) % 5 != 0) put(1, x, y, 250, 200, static_cast<uint8_t>(20 * (x - 10)), 255);
            if (x == y + 2 && y >= 2 && y <= 11) put(2, x, y, 60, 140, 250, 255);
        }
    }
    return rgba;
}

inline std::string SheetPath() {
    std::string path = ScratchFolder::Of("trim_sheet.png");
    TPixmap p;
    p.width = CELL * 4;
    p.height = CELL;
    p.pixels = SheetPixels();
    SavePng(p, path, 1);
    return path;
}

struct Images {
    int crisp = 0;     // nearest sampling, mask colour cut out
    int filtered = 0;  // bilinear, mask colour cut out
    int icons = 0;     // the game's icon sheet, as the engine test loads it (0 without the data tree)
};

inline Images Load(const std::string& sheet, const std::string& iconSheet) {
    Images images;
    images.crisp = LoadAnimImageFile(sheet, CELL, CELL, 0, 4, IMAGE_MASKED);
    images.filtered = LoadAnimImageFile(sheet, CELL, CELL, 0, 4, IMAGE_MASKED | IMAGE_FILTERED);
    if (!iconSheet.empty()) images.icons = LoadAnimImageFile(iconSheet, CELL, CELL, 0, 8, IMAGE_MASKED);
    for (int image : {images.crisp, images.filtered, images.icons})
        if (image) SetImageHandle(image, 7.5f, 8.25f);
    return images;
}

// Draws the scene in `blend` with cells drawn as `geometry` (CELLS_...) and
// grabs the window.
inline TPixmap Draw(const Images& images, int blend, int geometry) {
    SetCellGeometry(geometry);
    SetDrawRotation(0);
    SetDrawScale(1, 1);
    SetClsColor(20, 30, 40);
    Cls();
    // A ground of bars in many colours.
    SetBlend(BLEND_SOLID);
    for (int i = 0; i < 16; i++) {
        SetColor(40 + i * 13, 200 - i * 9, (i * 67) % 256);
        DrawRect(static_cast<float>(i * 20), 0, 20, static_cast<float>(HEIGHT));
    }
    SetBlend(blend);
    const float turns[] = {0, 90, 180, 270, 30, 45, 137.5f, -71.3f};
    const float zooms[] = {1, 2, 0.5f, 1.7f, 3.25f, 0.8f};
    int placed = 0;
    for (int image : {images.crisp, images.filtered, images.icons}) {
        if (!image) continue;
        for (int frame = 0; frame < ImageFrames(image); frame++) {
            for (float turn : turns) {
                float zoom = zooms[static_cast<size_t>(placed) % (sizeof zooms / sizeof zooms[0])];
                float x = 12.0f + static_cast<float>((placed * 37) % (WIDTH - 24)) + 0.3f * static_cast<float>(placed % 4);
                float y = 12.0f + static_cast<float>((placed * 23) % (HEIGHT - 24)) + 0.25f * static_cast<float>(placed % 3);
                SetDrawRotation(turn);
                SetDrawScale(zoom, placed % 5 == 0 ? zoom * 1.5f : zoom);
                SetColor(255, placed % 2 ? 255 : 180, placed % 3 ? 255 : 120);
                SetAlpha(placed % 4 == 3 ? 0.6f : 1.0f);
                DrawImageAt(image, x, y, frame);
                placed++;
            }
        }
    }
    SetAlpha(1);
    SetColor(255, 255, 255);
    SetDrawRotation(0);
    SetDrawScale(1, 1);
    SetCellGeometry(CELLS_TRIMMED);
    return GrabPixmap(0, 0, WIDTH, HEIGHT);
}

// Pixels that differ, with the first one's place in `where`.
inline int Differences(const TPixmap& a, const TPixmap& b, std::string& where) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) {
        where = "sizes differ";
        return a.width * a.height + 1;
    }
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4) {
        if (a.pixels[i] == b.pixels[i] && a.pixels[i + 1] == b.pixels[i + 1] && a.pixels[i + 2] == b.pixels[i + 2]) continue;
        if (count++ == 0) {
            size_t pixel = i / 4;
            where = "first at (" + std::to_string(pixel % static_cast<size_t>(a.width)) + ", " +
                    std::to_string(pixel / static_cast<size_t>(a.width)) + ")";
        }
    }
    return count;
}

}  // namespace trim_scene
