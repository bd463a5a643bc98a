// The asset sheet: every used cell and picture, enlarged and labelled, on a
// checkerboard, headed by a mock-up of a game screen built from the sprite
// sheet exactly as the game lays it out, so the set can be judged as a player
// would see it.
#include "gen_common.h"

#include <algorithm>
#include <cmath>

namespace gen {

namespace {

// The canvas width, the right-hand limit where cell rows wrap, and the width the mock-up is
// centred in.
const int SHEET_WIDTH = 1600;
const int MARGIN = 24;

// Paints the dark base, then lighter 12-pixel squares, shifting each row by one square by its
// parity. The clip trims squares that overrun the box: with w = 30, even rows place squares at 0
// and 24, and the one at 24 keeps only 6 pixels.
void Checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.36, 0.36, 0.40);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.46, 0.46, 0.50);
    for (int j = 0; j * 12 < h; j++)
        for (int i = (j % 2); i * 12 < w; i += 2) cairo_rectangle(cr, x + i * 12, y + j * 12, 12, 12);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Label(cairo_t* cr, const FontFile& font, const std::string& text, double x, double y, double size, Rgb colour) {
    font.Use(cr, size);
    cairo_move_to(cr, x, y);
    SetColour(cr, colour);
    cairo_show_text(cr, text.c_str());
}

// Draws cell `index` of `source` (cells w x h, laid out across its width) at
// (x, y), enlarged by `scale` with sharp pixels.
void DrawCell(cairo_t* cr, cairo_surface_t* source, int w, int h, int index, double x, double y, double scale,
              double alpha = 1.0) {
    // Cells fill rows of `across` and then wrap. For example, with w = 64 on a 512-wide sheet,
    // across = 8, so index 37 is read from sx = 5 × 64 and sy = 4 × 64.
    int across = cairo_image_surface_get_width(source) / w;
    int sx = (index % across) * w;
    int sy = (index / across) * h;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    // The clip is set after the scale, so it is in source pixels and shows exactly one cell.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, source, -sx, -sy);
    // Whole-number scales use nearest sampling so each pixel stays a sharp block; fractional
    // scales are smoothed instead.
    cairo_pattern_set_filter(cairo_get_source(cr), scale == std::floor(scale) ? CAIRO_FILTER_NEAREST
                                                                             : CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// A game screen: ground with earth under it, pillars with prizes, a spike
// pair, bonus coins and the runner, laid out as the game draws them.
double SceneMockup(cairo_t* cr, cairo_surface_t* gfx, const FontFile& font, double top) {
    const double w = 1280;
    const double h = 560;
    const double x0 = (SHEET_WIDTH - w) / 2;
    // The y of the ground row's top edge. Hazards sit one cell above it and prizes are measured up
    // from it.
    const double half = 330;  // H/2 of the mock-up
    Label(cr, font, "Game screen mock-up (sprites placed as the game places them)", x0, top + 20, 20,
          {1, 1, 1});
    top += 32;
    cairo_save(cr);
    cairo_translate(cr, x0, top);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(sky, 0, Hex(0x5ab4f0));
    AddStop(sky, 1, Hex(0xc8ecff));
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    // tile kinds: 0 empty, 1/2 hazard, 3 pillar, 4 bonus, 5 high prize, 6 low prize
    const int tiles[21] = {0, 0, 0, 4, 0, 5, 0, 0, 1, 2, 0, 0, 6, 0, 4, 0, 3, 0, 1, 2, 0};
    for (int n = 0; n < 21; n++) {
        // Columns are 64 wide and start at -30, so the first one is cut at the left edge. The last
        // ends at 20 × 64 - 30 + 64 = 1314, which is past the 1280 width.
        double x = 64 * n - 30;
        int kind = tiles[n];
        if (kind == 1) DrawCell(cr, gfx, 64, 64, 30, x, half - 64, 1);
        if (kind == 2) DrawCell(cr, gfx, 64, 64, 31, x, half - 64, 1);
        if (kind == 3 || kind == 5 || kind == 6) {
            // A pillar is cells 36 to 33 stacked upward. Its base is 16 pixels lower than a
            // hazard's, so it overlaps the ground row.
            DrawCell(cr, gfx, 64, 64, 36, x, half - 48, 1);
            DrawCell(cr, gfx, 64, 64, 35, x, half - 112, 1);
            DrawCell(cr, gfx, 64, 64, 34, x, half - 176, 1);
            DrawCell(cr, gfx, 64, 64, 33, x, half - 240, 1);
        }
        // Bonus coins cycle through cells 42, 43 and 44 by column.
        if (kind == 4) DrawCell(cr, gfx, 64, 64, 42 + (n % 3), x, half - 192, 1);
        if (kind == 5) DrawCell(cr, gfx, 64, 64, 32, x, half - 192, 1);
        if (kind == 6) DrawCell(cr, gfx, 64, 64, 32, x, half - 128, 1);
        // The ground alternates cells 14 and 15 by column. Seven earth rows below it alternate
        // between the 20/21 and 10/11 pairs, reaching past the 560 height, where the clip trims
        // them.
        DrawCell(cr, gfx, 64, 64, 14 + (n % 2), x, half, 1);
        for (int r = 0; r < 7; r++) {
            int cell = (r % 2 == 0 ? 20 : 10) + (n % 2);
            DrawCell(cr, gfx, 64, 64, cell, x, half + 64 + 64 * r, 1);
        }
    }
    // Runners: one on the ground with its streaks, one spinning in the air
    // over the spikes, one falling dazed.
    auto streaks = [&](double x, double y) {
        cairo_save(cr);
        // Additive blending makes the half-alpha streaks brighten the sky behind them. The save
        // and restore keep this operator from reaching later drawing.
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        DrawCell(cr, gfx, 64, 64, 40, x - 40, y, 1, 0.5);
        DrawCell(cr, gfx, 64, 64, 41, x + 24, y, 1, 0.5);
        cairo_restore(cr);
    };
    streaks(100, half - 64);
    DrawCell(cr, gfx, 64, 64, 4, 100, half - 64, 1);
    double airY = half - 64 - 200;
    streaks(470, airY);
    cairo_save(cr);
    // Turning about the cell's centre (offset 32) keeps the spinning runner in place while it
    // rotates by 1.1 radians.
    cairo_translate(cr, 470 + 32, airY + 32);
    cairo_rotate(cr, 1.1);
    DrawCell(cr, gfx, 64, 64, 8, -32, -32, 1);
    cairo_restore(cr);
    DrawCell(cr, gfx, 64, 64, 9, 1000, half - 230, 1);
    DrawCell(cr, gfx, 64, 64, 0, 820, half - 64, 1);
    cairo_restore(cr);
    // The next free y for the caller: the mock-up's bottom plus a margin.
    return top + h + MARGIN;
}

}  // namespace

bool MakeAssetSheet(const std::vector<SheetEntry>& sheet, const Fonts& fonts, const std::string& path) {
    // An oversized scratch canvas; only its used height is copied out at the end.
    Picture canvas(SHEET_WIDTH, 6000);
    cairo_t* cr = canvas.cr();
    cairo_set_source_rgb(cr, 0.13, 0.14, 0.17);
    cairo_paint(cr);
    const FontFile& font = *fonts.label;

    double y = MARGIN;
    Label(cr, *fonts.bold, "Ultra Merry Nimble Shrew - asset sheet", MARGIN, y + 34, 38, Hex(0xffd84a));
    y += 60;

    for (const SheetEntry& entry : sheet) {
        cairo_surface_t* image = cairo_image_surface_create_from_png(entry.path.c_str());
        // One unreadable PNG stops the whole sheet, and nothing is saved.
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(image);
            return false;
        }
        // The mock-up goes just above the entry whose path contains "gfx.png", and that same image
        // serves as its sprite sheet.
        if (entry.path.find("gfx.png") != std::string::npos) y = SceneMockup(cr, image, font, y);

        Label(cr, font, entry.title, MARGIN, y + 20, 20, {1, 1, 1});
        y += 32;
        // A zero cell width means the picture is shown whole at `scale`, with its pixel size
        // labelled at the right.
        if (entry.cellW == 0) {
            double s = entry.scale;
            double iw = cairo_image_surface_get_width(image) * s;
            double ih = cairo_image_surface_get_height(image) * s;
            Checkerboard(cr, MARGIN, y, iw, ih);
            cairo_save(cr);
            cairo_translate(cr, MARGIN, y);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            Label(cr, font,
                  std::to_string(cairo_image_surface_get_width(image)) + " x " +
                      std::to_string(cairo_image_surface_get_height(image)),
                  MARGIN + iw + 12, y + 20, 16, Hex(0xc0c0c0));
            y += ih + MARGIN;
        } else {
            double cw = entry.cellW * entry.scale;
            double ch = entry.cellH * entry.scale;
            double gap = 14;
            double x = MARGIN;
            for (const auto& [index, text] : entry.cells) {
                // Wraps before a cell would cross the right margin. The row step of ch + 30 leaves
                // room for the label, whose baseline sits at ch + 18.
                if (x + cw > SHEET_WIDTH - MARGIN) {
                    x = MARGIN;
                    y += ch + 30;
                }
                Checkerboard(cr, x, y, cw, ch);
                DrawCell(cr, image, entry.cellW, entry.cellH, index, x, y, entry.scale);
                // The frame sits half a pixel outside the cell, so the 1-pixel line lands on whole
                // pixels and does not cover the image.
                cairo_rectangle(cr, x - 0.5, y - 0.5, cw + 1, ch + 1);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                Label(cr, font, text, x, y + ch + 18, 14, Hex(0xd8d8d8));
                x += cw + gap;
            }
            // Moves past the last row of cells and its labels, plus a margin.
            y += ch + 30 + MARGIN;
        }
        cairo_surface_destroy(image);
    }

    // Rounds up so a fractional final y still keeps its last pixel row when the canvas is cropped.
    int used = static_cast<int>(std::ceil(y));
    Picture result(SHEET_WIDTH, used);
    cairo_set_source_surface(result.cr(), canvas.surface(), 0, 0);
    cairo_paint(result.cr());
    return SavePng(result, path);
}

}  // namespace gen
