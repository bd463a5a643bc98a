// The game's sprite sheet "gfx.png": 10 x 10 cells of 64 x 64. The runner's
// poses, the ground and the two earth fills, the spike hazard, the pillar, the
// strawberry prize, the spinning coin and the motion streaks.
//
// Everything that tiles (ground beside ground, earth under earth, pillar
// pieces stacked) is drawn once as a larger strip that repeats with the same
// period as the tiles, then cut into cells, so the cut edges meet exactly.
#include "gen_common.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace gen {

namespace {

// Cells are numbered left to right in rows of ten. For example, index 32 lands at x = 2 * 64 =
// 128, y = 3 * 64 = 192, the same arithmetic InCell uses and MakeGameSprites uses when copying
// strips into place.
const int CELL = 64;

// Draws `paint` into cell `index` of the sheet, clipped to the cell.
void InCell(Picture& sheet, int index, const std::function<void(cairo_t*)>& paint) {
    cairo_t* cr = sheet.cr();
    // The save and restore wrap the translation and the clip, so every call starts from the
    // untransformed, unclipped context and one cell's drawing leaves no state behind for the next.
    cairo_save(cr);
    cairo_translate(cr, (index % 10) * CELL, (index / 10) * CELL);
    cairo_rectangle(cr, 0, 0, CELL, CELL);
    // The clip keeps anything `paint` draws past the 64 x 64 square out of the neighbouring cells.
    cairo_clip(cr);
    paint(cr);
    cairo_restore(cr);
}

// Calls `paint` at every offset of the period that can reach the picture, so
// shapes that cross an edge come back in on the other side.
void Wrapped(cairo_t* cr, double periodX, double periodY, const std::function<void(cairo_t*)>& paint) {
    // Nine offsets in all: -1, 0 and +1 periods on each axis. A shape that overhangs one edge by
    // less than a period is drawn again one period away, so the overhang shows at the opposite
    // edge.
    for (int oy = -1; oy <= 1; oy++) {
        // A period of zero or less turns vertical wrapping off, so only the oy = 0 row runs. The
        // ground strip uses this because it repeats sideways only. The horizontal offsets have no
        // such check.
        if (periodY <= 0 && oy != 0) continue;
        for (int ox = -1; ox <= 1; ox++) {
            cairo_save(cr);
            cairo_translate(cr, ox * periodX, oy * periodY);
            paint(cr);
            cairo_restore(cr);
        }
    }
}

uint32_t Pack(Rgb c, double alpha = 1.0) {
    auto q = [alpha](double v) {
        return static_cast<uint32_t>(std::clamp(v * alpha, 0.0, 1.0) * 255.0 + 0.5);
    };
    return (static_cast<uint32_t>(std::clamp(alpha, 0.0, 1.0) * 255.0 + 0.5) << 24) | (q(c.r) << 16) |
           (q(c.g) << 8) | q(c.b);
}

// ---------------------------------------------------------------------------
// Earth: a 128 x 128 texture that repeats on both axes. The upper half is the
// first earth kind (cells 20/21), the lower half the second (10/11); the two
// blend into each other at their shared edges, like layers of soil.
// ---------------------------------------------------------------------------

const Rgb EARTH_A = Hex(0x9a6338);
const Rgb EARTH_B = Hex(0x6e3f2a);

// Fills every pixel directly first, then draws the pebbles, roots and specks over it with cairo,
// all from one fixed-seed generator.
void PaintEarth(Picture& earth) {
    const int size = 128;
    for (int y = 0; y < size; y++) {
        uint32_t* row = earth.Row(y);
        // Cosine blend over y. At y = 32 it gives 0 (pure A) and at y = 96 it gives 1 (pure B); at
        // y = 0 and y = 64 it is 0.5. The cosine's period is the texture height, so row 127 runs
        // into row 0 without a seam.
        double layer = 0.5 - 0.5 * std::cos(2 * M_PI * (y - 32) / size);  // 0 in A, 1 in B
        for (int x = 0; x < size; x++) {
            // The two noise samples only change the brightness factor f below, never the layer
            // mix.
            double n = TileFractal(x, y, size, 8, 4, 17);
            double grain = TileNoise(x * 0.5, y * 0.5, 64, 99);
            Rgb c = Mix(EARTH_A, EARTH_B, layer);
            // Wavy bands inside each layer
            double band = 0.5 + 0.5 * std::sin(2 * M_PI * (y / 32.0 + 0.35 * std::sin(2 * M_PI * x / size)));
            // Brightness factor around 0.78 + 0.34 * n. For example, n = grain = band = 0.5 gives
            // 0.95.
            double f = 0.78 + 0.34 * n + 0.08 * (grain - 0.5) + 0.05 * (band - 0.5);
            row[x] = Pack(Shade(c, f));
        }
    }
    // The pixels were written behind cairo's back, and cairo requires mark_dirty after such
    // writes. Without it, the drawing that follows could be composed over stale contents.
    cairo_surface_mark_dirty(earth.surface());

    cairo_t* cr = earth.cr();
    // The seed is fixed, so every run gives the same picture. The three loops share this generator
    // in order, so adding a draw in an earlier loop changes every later pebble, root and speck.
    Rng rng(4242);
    // Pebbles, mostly in the lighter layer.
    for (int i = 0; i < 11; i++) {
        double x = rng.Range(0, size);
        double y = rng.Range(4, 60);
        // Every pebble first draws a y in the upper band. For i = 7 to 10 a second draw replaces
        // it with a lower-band y, so 7 of the 11 sit in the upper half and 4 in the lower.
        if (i >= 7) y = rng.Range(70, 124);
        // Every fourth pebble (i = 0, 4, 8) gets the larger radius range.
        double rx = i % 4 == 0 ? rng.Range(5.0, 7.0) : rng.Range(2.2, 4.5);
        double ry = rx * rng.Range(0.55, 0.8);
        double hue = rng.Uniform();
        Rgb stone = Mix(Hex(0xb7aa98), Hex(0x8d8f96), hue);
        Wrapped(cr, size, size, [&](cairo_t* c) {
            // Drawn in three passes: an offset translucent ellipse as a drop shadow, then the
            // stone filled and outlined from one preserved path, then a small highlight toward the
            // upper left.
            EllipsePath(c, x + 0.8, y + 1.0, rx, ry);
            SetColour(c, Hex(0x3b2216), 0.45);
            cairo_fill(c);
            EllipsePath(c, x, y, rx, ry);
            SetColour(c, stone);
            cairo_fill_preserve(c);
            SetColour(c, Hex(0x4a3424), 0.8);
            cairo_set_line_width(c, 0.8);
            cairo_stroke(c);
            EllipsePath(c, x - rx * 0.3, y - ry * 0.35, rx * 0.4, ry * 0.3);
            cairo_set_source_rgba(c, 1, 1, 1, 0.45);
            cairo_fill(c);
        });
    }
    // Thin roots in the darker layer.
    for (int i = 0; i < 5; i++) {
        double x = rng.Range(0, size);
        // Roots stay in the lower (B) half. A root starting near x = 128 can run up to 26 px past
        // the edge, and Wrapped brings that part back in at the left.
        double y = rng.Range(70, 118);
        double len = rng.Range(14, 26);
        double bend = rng.Range(-5, 5);
        Wrapped(cr, size, size, [&](cairo_t* c) {
            cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(c, x, y);
            cairo_curve_to(c, x + len * 0.3, y + bend, x + len * 0.7, y - bend, x + len, y + bend * 0.5);
            SetColour(c, Hex(0xc89a6a), 0.55);
            cairo_set_line_width(c, 1.3);
            cairo_stroke(c);
        });
    }
    // Small light specks everywhere.
    for (int i = 0; i < 90; i++) {
        double x = rng.Range(0, size);
        double y = rng.Range(0, size);
        double r = rng.Range(0.5, 1.1);
        double a = rng.Range(0.25, 0.6);
        // A coin flip per speck decides between the dark and the light colour, so about half of
        // them are dark.
        bool dark = rng.Uniform() < 0.5;
        Wrapped(cr, size, size, [&](cairo_t* c) {
            cairo_arc(c, x, y, r, 0, 2 * M_PI);
            if (dark)
                SetColour(c, Hex(0x2e1a10), a);
            else
                SetColour(c, Hex(0xe2c59a), a);
            cairo_fill(c);
        });
    }
    // Flushes cairo's pending drawing before the pixels are read elsewhere, such as by CopyRegion
    // into the ground strip and the sheet.
    cairo_surface_flush(earth.surface());
}

// ---------------------------------------------------------------------------
// Ground surface: the second earth layer under a band of turf with grass
// blades and a few flowers; 128 wide, repeating sideways.
// ---------------------------------------------------------------------------

double TurfEdge(double x) {
    // The turf's lower edge sits around y = 15 and moves at most 3.3 px either way. The two sines
    // make 2 and 5 whole cycles over 128 px, so TurfEdge(0) equals TurfEdge(128) and the strip
    // tiles.
    return 15 + 2.0 * std::sin(2 * M_PI * x / 128 * 2 + 0.6) + 1.3 * std::sin(2 * M_PI * x / 128 * 5 + 1.9);
}

void PaintGround(Picture& ground, Picture& earth) {
    // The soil is rows 64 to 127 of the earth texture. Because that texture wraps vertically, the
    // strip's bottom row continues straight into row 0, the top of cells 20/21.
    CopyRegion(earth, 0, 64, 128, 64, ground, 0, 0);
    cairo_t* cr = ground.cr();
    const double w = 128;

    // Shadow of the turf on the soil
    cairo_pattern_t* shadow = cairo_pattern_create_linear(0, 12, 0, 28);
    AddStop(shadow, 0, Hex(0x24130b), 0.6);
    AddStop(shadow, 1, Hex(0x24130b), 0);
    cairo_set_source(cr, shadow);
    cairo_rectangle(cr, 0, 12, w, 16);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);

    // Turf band with a wavy lower edge and hanging tufts
    auto turfPath = [&](cairo_t* c, double grow) {
        cairo_move_to(c, -2, 2.5 - grow);
        cairo_line_to(c, w + 2, 2.5 - grow);
        for (int i = 128; i >= 0; i--) {
            double x = i;
            double tuft = 0;
            // The + 1000 keeps fmod's argument positive. Every 21 px, a 7 px wide tuft hangs up to
            // 3.2 px lower, peaking at m = 3.5. At x = 0 m is 13 and at x = 128 it is 15, so
            // neither end carries a tuft and the ends still match.
            double m = std::fmod(x + 1000, 21.0);
            if (m < 7) tuft = 3.2 * std::sin(M_PI * m / 7);
            cairo_line_to(c, x, TurfEdge(x) + tuft + grow);
        }
        cairo_close_path(c);
    };
    // The grown shape is filled dark first, and the ungrown one filled with the gradient on top.
    // The order leaves a dark rim about 1.2 px wide around the turf.
    turfPath(cr, 1.2);
    SetColour(cr, Hex(0x2c5e1c));
    cairo_fill(cr);
    turfPath(cr, 0);
    cairo_pattern_t* green = cairo_pattern_create_linear(0, 2, 0, 20);
    AddStop(green, 0, Hex(0x9be05a));
    AddStop(green, 0.45, Hex(0x6cc03c));
    AddStop(green, 1, Hex(0x3f8c2a));
    cairo_set_source(cr, green);
    cairo_fill(cr);
    cairo_pattern_destroy(green);

    // A separate fixed seed drives the dabs, the blade jitter and the blade colours, in that
    // order.
    Rng rng(77);
    // Darker clover-like dabs inside the turf for texture
    for (int i = 0; i < 26; i++) {
        double x = rng.Range(0, w);
        double y = rng.Range(6, 13);
        double r = rng.Range(1.2, 2.4);
        // A vertical period of 0 wraps sideways only.
        Wrapped(cr, w, 0, [&](cairo_t* c) {
            cairo_arc(c, x, y, r, 0, 2 * M_PI);
            SetColour(c, Hex(0x4f9e30), 0.7);
            cairo_fill(c);
        });
    }
    // Highlight line along the top of the turf
    cairo_move_to(cr, 0, 3.6);
    cairo_line_to(cr, w, 3.6);
    SetColour(cr, Hex(0xc8f58a), 0.85);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    // Grass blades standing up from the turf top
    for (int i = 0; i < 44; i++) {
        // 44 blades spread evenly, 128 / 44 ≈ 2.9 px apart, each jittered by up to 1 px. Wrapping
        // covers blades that step past x = 0 or x = 128.
        double x = i * (w / 44) + rng.Range(-1, 1);
        double h = rng.Range(2.5, 5.0);
        double lean = rng.Range(-1.8, 1.8);
        Rgb col = Mix(Hex(0x7fd048), Hex(0xb2ec6c), rng.Uniform());
        Wrapped(cr, w, 0, [&](cairo_t* c) {
            // Each blade is a closed shape: it rises from a 2.6 px wide base to a tip shifted by
            // `lean`, then returns.
            cairo_move_to(c, x - 1.3, 4.5);
            cairo_curve_to(c, x - 0.6, 4 - h * 0.3, x + lean * 0.6, 4 - h * 0.7, x + lean, 4.2 - h);
            cairo_curve_to(c, x + lean * 0.4, 4 - h * 0.6, x + 0.6, 4 - h * 0.3, x + 1.3, 4.5);
            cairo_close_path(c);
            SetColour(c, col);
            cairo_fill(c);
        });
    }
    // Two daisies and a buttercup
    struct Flower {
        double x, y;
        Rgb petals, heart;
        double size;
    };
    const Flower flowers[3] = {{23, 6, Hex(0xfff8f0), Hex(0xffc21a), 1.0},
                               {86, 7.5, Hex(0xfff2f8), Hex(0xffb000), 0.85},
                               {57, 7, Hex(0xffe45a), Hex(0xff9a1a), 0.7}};
    for (const Flower& f : flowers) {
        Wrapped(cr, w, 0, [&](cairo_t* c) {
            // Five petals 72 degrees apart, the first pointing straight up (-π/2). All five sit in
            // one path, so one stroke and one fill cover them.
            for (int p = 0; p < 5; p++) {
                double a = p * 2 * M_PI / 5 - M_PI / 2;
                EllipsePath(c, f.x + std::cos(a) * 2.4 * f.size, f.y + std::sin(a) * 2.4 * f.size, 1.8 * f.size,
                            1.8 * f.size);
            }
            SetColour(c, Hex(0x6f8a5a));
            cairo_set_line_width(c, 1.0);
            // The path is stroked before it is filled. The fill then covers the inner half of the
            // line, leaving only an outer rim. The spikes, pillar, strawberry and coin use the
            // same order.
            cairo_stroke_preserve(c);
            SetColour(c, f.petals);
            cairo_fill(c);
            cairo_arc(c, f.x, f.y, 1.5 * f.size, 0, 2 * M_PI);
            SetColour(c, f.heart);
            cairo_fill(c);
        });
    }
    cairo_surface_flush(ground.surface());
}

// ---------------------------------------------------------------------------
// Spike hazard: a row of steel spikes on an iron plate, 128 wide.
// ---------------------------------------------------------------------------

void PaintSpikes(cairo_t* cr) {
    const Rgb outline = Hex(0x22262e);
    // Plate
    RoundedRectPath(cr, 3, 52, 122, 12, 3.5);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* plate = cairo_pattern_create_linear(0, 52, 0, 64);
    AddStop(plate, 0, Hex(0x8a93a3));
    AddStop(plate, 0.4, Hex(0x5b6373));
    AddStop(plate, 1, Hex(0x3b414d));
    cairo_set_source(cr, plate);
    cairo_fill(cr);
    cairo_pattern_destroy(plate);
    for (int i = 0; i < 6; i++) {
        // Six rivets from x = 12 to 12 + 5 * 20.8 = 116.
        double x = 12 + i * 20.8;
        cairo_arc(cr, x, 58, 1.6, 0, 2 * M_PI);
        SetColour(cr, Hex(0xc5ccd8));
        cairo_fill_preserve(cr);
        SetColour(cr, outline, 0.8);
        cairo_set_line_width(cr, 0.7);
        cairo_stroke(cr);
    }
    // Spikes, taller in the middle
    const int count = 7;
    for (int i = 0; i < count; i++) {
        // Spike centres run evenly from 10.5 to 117.5, about 17.8 px apart. Each base is 16.4 px
        // wide, so neighbouring bases never touch.
        double cx = 10.5 + i * (107.0 / (count - 1));
        double half = 8.2;
        // The middle spike (i = 3) peaks at y = 9. The outermost ones (i = 0 and 6) peak at 9 + 3
        // * 1.6 = 13.8.
        double top = 9 + std::abs(i - 3) * 1.6;
        double base = 53;
        cairo_move_to(cr, cx - half, base);
        cairo_line_to(cr, cx, top);
        cairo_line_to(cr, cx + half, base);
        cairo_close_path(cr);
        SetColour(cr, outline);
        cairo_set_line_width(cr, 2.2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        // A horizontal gradient across the spike's width. The sharp change between 0.48 and 0.52
        // splits it into a light left face and a dark right face at the ridge.
        cairo_pattern_t* steel = cairo_pattern_create_linear(cx - half, 0, cx + half, 0);
        AddStop(steel, 0, Hex(0xf2f6fb));
        AddStop(steel, 0.48, Hex(0xc3cbd6));
        AddStop(steel, 0.52, Hex(0x7d8796));
        AddStop(steel, 1, Hex(0x5a6372));
        cairo_set_source(cr, steel);
        cairo_fill(cr);
        cairo_pattern_destroy(steel);
        // Glint on the lit face, and a dark red stain at the tip
        cairo_move_to(cr, cx - 1.2, top + 7);
        cairo_line_to(cr, cx - 4.5, base - 6);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
        // The tip triangle covers the top 6.5 px of each spike.
        cairo_move_to(cr, cx, top + 0.5);
        cairo_line_to(cr, cx - 2.1, top + 7);
        cairo_line_to(cr, cx + 2.1, top + 7);
        cairo_close_path(cr);
        SetColour(cr, Hex(0xb3122a), 0.85);
        cairo_fill(cr);
    }
}

// ---------------------------------------------------------------------------
// Pillar: a stone column with a mossy capital and a vine, 64 x 256, cut into
// the four cells 33 (top) to 36 (bottom).
// ---------------------------------------------------------------------------

void PaintPillar(Picture& pillar) {
    cairo_t* cr = pillar.cr();
    const Rgb outline = Hex(0x3e3935);
    // The shaft is 30 px wide, centred on the 64 px cell.
    const double left = 17;
    const double right = 47;

    // Returns a new pattern, which the caller must destroy after setting it as the source.
    auto stoneGradient = [](double x0, double x1) {
        cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x1, 0);
        AddStop(g, 0, Hex(0x8e857a));
        AddStop(g, 0.3, Hex(0xdcd4c6));
        AddStop(g, 0.55, Hex(0xc3b9aa));
        AddStop(g, 1, Hex(0x7b7166));
        return g;
    };

    // Shaft from below the capital to the bottom edge
    cairo_rectangle(cr, left, 30, right - left, 226);
    cairo_pattern_t* g = stoneGradient(left, right);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Stone texture
    for (int y = 30; y < 256; y++) {
        uint32_t* row = pillar.Row(y);
        for (int x = static_cast<int>(left); x < static_cast<int>(right); x++) {
            double n = TileFractal(x, y, 64, 8, 3, 5) - 0.5;
            uint32_t p = row[x];
            int r = static_cast<int>((p >> 16) & 255);
            int gg = static_cast<int>((p >> 8) & 255);
            int b = static_cast<int>(p & 255);
            // Adds one offset to all three channels, so the texture changes brightness and not
            // hue. For example, n = 0.25 gives d = 10, which raises each channel by 10 before
            // clamping to 0..255.
            int d = static_cast<int>(n * 40);
            r = std::clamp(r + d, 0, 255);
            gg = std::clamp(gg + d, 0, 255);
            b = std::clamp(b + d, 0, 255);
            // The alpha byte is written as 0xFF, so the textured shaft pixels are fully opaque.
            // Premultiplied and straight values are the same there.
            row[x] = 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(gg) << 8) |
                     static_cast<uint32_t>(b);
        }
    }
    // mark_dirty after the direct pixel writes, before cairo draws the joints over them.
    cairo_surface_mark_dirty(pillar.surface());
    // Joints between the drums of the column, away from the cell edges
    const double joints[4] = {92, 140, 172, 210};
    for (double y : joints) {
        cairo_move_to(cr, left, y);
        // Both control points sit 1.6 px below the ends, so the joint sags 0.75 * 1.6 = 1.2 px at
        // its middle. The lighter line repeats the curve 1.6 px lower.
        cairo_curve_to(cr, left + 8, y + 1.6, right - 8, y + 1.6, right, y);
        SetColour(cr, Hex(0x5a524a), 0.9);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        cairo_move_to(cr, left, y + 1.6);
        cairo_curve_to(cr, left + 8, y + 3.2, right - 8, y + 3.2, right, y + 1.6);
        SetColour(cr, Hex(0xf0e8da), 0.5);
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
    }
    // A crack
    cairo_move_to(cr, 38, 112);
    cairo_line_to(cr, 35, 118);
    cairo_line_to(cr, 37, 123);
    cairo_line_to(cr, 33, 130);
    SetColour(cr, Hex(0x4e463f), 0.8);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    // Shaft outline
    cairo_move_to(cr, left, 30);
    cairo_line_to(cr, left, 256);
    cairo_move_to(cr, right, 30);
    cairo_line_to(cr, right, 256);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);

    // Base plinth (its lower part disappears into the ground)
    auto slab = [&](double x, double y, double w, double h, double r) {
        RoundedRectPath(cr, x, y, w, h, r);
        SetColour(cr, outline);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke_preserve(cr);
        cairo_pattern_t* s = stoneGradient(x, x + w);
        cairo_set_source(cr, s);
        cairo_fill(cr);
        cairo_pattern_destroy(s);
        cairo_move_to(cr, x + r, y + 1.6);
        cairo_line_to(cr, x + w - r, y + 1.6);
        SetColour(cr, Hex(0xfff8ea), 0.55);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    };
    slab(13, 228, 38, 8, 2);
    // The lower slab reaches y = 265, past the 256 px picture, so its bottom edge and outline are
    // cut off.
    slab(9, 235, 46, 30, 3);

    // Capital: collar and slab with moss on top
    slab(13, 24, 38, 8, 2);
    slab(7, 10, 50, 15, 4);
    // Moss cap with drips
    cairo_move_to(cr, 6, 15);
    cairo_curve_to(cr, 6, 6, 12, 5.5, 20, 6);
    cairo_curve_to(cr, 28, 3, 38, 4, 46, 6);
    cairo_curve_to(cr, 54, 5.5, 58, 8, 58, 15);
    cairo_curve_to(cr, 56, 19, 54, 14, 51, 15);
    cairo_curve_to(cr, 48, 21, 45, 21, 43, 15);
    cairo_curve_to(cr, 38, 16, 34, 14, 30, 16);
    cairo_curve_to(cr, 27, 23, 22, 23, 21, 15);
    cairo_curve_to(cr, 17, 14, 13, 16, 11, 19);
    cairo_curve_to(cr, 8, 20, 6, 18, 6, 15);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x2c5e1c));
    cairo_set_line_width(cr, 2.0);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* moss = cairo_pattern_create_linear(0, 4, 0, 22);
    AddStop(moss, 0, Hex(0xa2e265));
    AddStop(moss, 1, Hex(0x4e9a30));
    cairo_set_source(cr, moss);
    cairo_fill(cr);
    cairo_pattern_destroy(moss);
    for (int i = 0; i < 7; i++) {
        // Seven highlight dots 6.8 px apart, alternately 1.5 px lower.
        cairo_arc(cr, 12 + i * 6.8, 8 + (i % 2) * 1.5, 1.6, 0, 2 * M_PI);
        SetColour(cr, Hex(0xc8f58a), 0.8);
        cairo_fill(cr);
    }

    // A vine winding down the shaft, with leaves
    auto vineX = [](double y) { return 32 + 11 * std::sin((y - 30) / 19.0); };
    cairo_move_to(cr, vineX(30), 30);
    // Stroking consumes the path, so the same polyline is built again for the second, narrower and
    // lighter pass. That pass leaves a dark edge on each side.
    for (int y = 31; y <= 232; y++) cairo_line_to(cr, vineX(y), y);
    SetColour(cr, Hex(0x2f6a22));
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    cairo_move_to(cr, vineX(30), 30);
    for (int y = 31; y <= 232; y++) cairo_line_to(cr, vineX(y), y);
    SetColour(cr, Hex(0x5aa83a));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    for (int i = 0; i < 11; i++) {
        // Leaves from y = 40 to 40 + 10 * 17.5 = 215, on alternate sides of the stem.
        double y = 40 + i * 17.5;
        double x = vineX(y);
        double side = (i % 2 == 0) ? 1 : -1;
        // Each leaf is drawn in local coordinates at its point on the vine, rotated by side * 0.7
        // + 0.2 rad. The save and restore undo this for the next leaf.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, side * 0.7 + 0.2);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, side * 3, -4, side * 8, -3.5, side * 9, 0);
        cairo_curve_to(cr, side * 8, 3.5, side * 3, 4, 0, 0);
        cairo_close_path(cr);
        SetColour(cr, Hex(0x2c5e1c));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke_preserve(cr);
        SetColour(cr, (i % 3 == 0) ? Hex(0x8ad65a) : Hex(0x6cc03c));
        cairo_fill(cr);
        cairo_move_to(cr, side * 1.5, 0);
        cairo_line_to(cr, side * 7, 0);
        SetColour(cr, Hex(0xc8f58a), 0.6);
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_surface_flush(pillar.surface());
}

// ---------------------------------------------------------------------------
// Prize and bonus
// ---------------------------------------------------------------------------

void PaintStrawberry(cairo_t* cr) {
    const double cx = 32;
    // Glow behind, so it stands out in front of the pillar
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, 36, 4, cx, 36, 30);
    AddStop(glow, 0, Hex(0xfff3a0), 0.55);
    AddStop(glow, 1, Hex(0xfff3a0), 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);

    // The outline is symmetric about cx, from the tip at y = 56 up to the dip at y = 19 between
    // the shoulders.
    cairo_move_to(cr, cx, 56);
    cairo_curve_to(cr, cx - 10, 50, cx - 19, 36, cx - 17, 26);
    cairo_curve_to(cr, cx - 15, 17, cx - 5, 16, cx, 19);
    cairo_curve_to(cr, cx + 5, 16, cx + 15, 17, cx + 17, 26);
    cairo_curve_to(cr, cx + 19, 36, cx + 10, 50, cx, 56);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x5c0f1e));
    cairo_set_line_width(cr, 3.0);
    cairo_stroke_preserve(cr);
    // The focus circle sits up and to the left of the outer circle, so the lightest red falls
    // toward the upper left.
    cairo_pattern_t* red = cairo_pattern_create_radial(cx - 6, 27, 2, cx, 34, 26);
    AddStop(red, 0, Hex(0xff7a7a));
    AddStop(red, 0.4, Hex(0xf02a44));
    AddStop(red, 1, Hex(0xa30d2a));
    cairo_set_source(cr, red);
    cairo_fill(cr);
    cairo_pattern_destroy(red);
    // Seeds
    for (int row = 0; row < 5; row++) {
        // Rows 0 to 2 hold 4 seeds, row 3 holds 3 and row 4 holds 2, for 17 in all. Row width
        // shrinks from 22 to 8.4, and odd rows shift 1.5 px right.
        int n = 4 - (row >= 3 ? row - 2 : 0);
        double y = 25 + row * 6.2;
        double span = 22 - row * 3.4;
        for (int i = 0; i < n; i++) {
            // A row with n == 1 would divide by zero in i / (n - 1), so a single seed is centred
            // instead.
            double x = cx - span / 2 + span * (n == 1 ? 0.5 : static_cast<double>(i) / (n - 1)) + (row % 2) * 1.5;
            EllipsePath(cr, x, y, 0.95, 1.5);
            SetColour(cr, Hex(0xffe27a));
            cairo_fill(cr);
        }
    }
    // Shine
    EllipsePath(cr, cx - 9, 28, 2.6, 4.8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
    // Leafy top and stem
    StarPath(cr, cx, 19, 10.5, 4, 5, 0);
    SetColour(cr, Hex(0x1f5a1a));
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    SetColour(cr, Hex(0x4fbf3a));
    cairo_fill(cr);
    // The stem is stroked twice from one preserved path: 3.4 px dark, then 1.6 px light on top,
    // leaving a dark outline.
    cairo_move_to(cr, cx, 18);
    cairo_curve_to(cr, cx, 13, cx + 2, 10, cx + 5, 8);
    SetColour(cr, Hex(0x1f5a1a));
    cairo_set_line_width(cr, 3.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    SetColour(cr, Hex(0x6fd34a));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

// A gold coin with a paw print, turned so that its face shows `width` (1 full).
void PaintCoin(cairo_t* cr, double width) {
    const double cx = 32;
    const double cy = 32;
    const double r = 17;
    // The edge band's width is 4.5 * sqrt(1 - width²). The frames use width 1 → 0, width 0.62 →
    // about 3.5 and width 0.16 → about 4.4. The max keeps the square root defined for widths above
    // 1.
    const double thick = 4.5 * std::sqrt(std::max(0.0, 1 - width * width));
    const Rgb outline = Hex(0x6a3d08);
    // Edge band: the coin's thickness, seen as it turns
    if (thick > 0.3) {
        cairo_save(cr);
        // The back face's ellipse, shifted right by thick / 2, and the rectangle between the two
        // faces form one path. Restoring after the arc keeps the squeezed ellipse in the path but
        // not the scale, so the outline's line width is not squeezed too.
        cairo_translate(cr, cx + thick / 2, cy);
        // A floor of 0.08 keeps the ellipse from collapsing to a line when width is near 0.
        cairo_scale(cr, std::max(width, 0.08), 1);
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_rectangle(cr, cx - thick / 2, cy - r, thick, 2 * r);
        SetColour(cr, outline);
        cairo_set_line_width(cr, 2.4);
        cairo_stroke_preserve(cr);
        SetColour(cr, Hex(0xc07a12));
        cairo_fill(cr);
        for (int i = -3; i <= 3; i++) {
            double y = cy + i * 4.6;
            cairo_move_to(cr, cx - thick / 2, y);
            cairo_line_to(cr, cx + thick / 2, y);
        }
        SetColour(cr, Hex(0x8a5208), 0.7);
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
    }
    // The face shifts left by half the thickness, so the face and the back straddle the cell
    // centre.
    double faceX = cx - thick / 2;
    cairo_save(cr);
    cairo_translate(cr, faceX, cy);
    cairo_scale(cr, std::max(width, 0.08), 1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke_preserve(cr);
    // The gold gradient runs diagonally across the squeezed face's bounding box, so it narrows
    // along with the face.
    cairo_pattern_t* gold = cairo_pattern_create_linear(faceX - r * width, cy - r, faceX + r * width, cy + r);
    AddStop(gold, 0, Hex(0xfff0a0));
    AddStop(gold, 0.45, Hex(0xffc928));
    AddStop(gold, 1, Hex(0xd98a10));
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
    // At width below 0.2, as in the 0.16 frame, the ring, paw and shine are left off.
    if (width < 0.2) return;
    // Inner ring and paw print, squeezed with the face
    cairo_save(cr);
    cairo_translate(cr, faceX, cy);
    // This scale has no floor, because width is at least 0.2 here.
    cairo_scale(cr, width, 1);
    cairo_arc(cr, 0, 0, r - 4, 0, 2 * M_PI);
    SetColour(cr, Hex(0xb8700c), 0.8);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // The pad and four toes go into one path and are filled together.
    EllipsePath(cr, 0, 3.5, 5, 4.2);
    const double toes[4][2] = {{-5.6, -3}, {-2, -6.6}, {2, -6.6}, {5.6, -3}};
    for (const auto& t : toes) EllipsePath(cr, t[0], t[1], 1.9, 2.3);
    SetColour(cr, Hex(0xb8700c));
    cairo_fill(cr);
    cairo_restore(cr);
    // Shine
    cairo_save(cr);
    cairo_translate(cr, faceX, cy);
    cairo_scale(cr, width, 1);
    // In cairo's y-down angles, 1.05π to 1.45π runs from the left side toward the top, so the
    // shine sits at the upper left.
    cairo_arc(cr, 0, 0, r - 2.2, M_PI * 1.05, M_PI * 1.45);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------
// Motion streaks, drawn additively behind (40) and ahead of (41) the runner.
// ---------------------------------------------------------------------------

void PaintTrailStreaks(cairo_t* cr) {
    struct Streak {
        double y, x0, x1, width;
    };
    // Each streak is {y, start x, end x, line width}. The gradient runs from fully transparent at
    // the start to 0.95 alpha at the end, so every streak brightens toward the right.
    const Streak streaks[4] = {{36, 6, 54, 3.2}, {45, 0, 50, 4.0}, {53, 12, 52, 2.6}, {28, 22, 50, 2.0}};
    for (const Streak& s : streaks) {
        cairo_pattern_t* fade = cairo_pattern_create_linear(s.x0, 0, s.x1, 0);
        AddStop(fade, 0, Hex(0xbfe8ff), 0);
        AddStop(fade, 0.7, Hex(0xe6f6ff), 0.75);
        AddStop(fade, 1, Hex(0xffffff), 0.95);
        cairo_set_source(cr, fade);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, s.width);
        cairo_move_to(cr, s.x0, s.y);
        cairo_line_to(cr, s.x1, s.y);
        cairo_stroke(cr);
        cairo_pattern_destroy(fade);
    }
}

void PaintBowStreaks(cairo_t* cr) {
    // Air parting in front of the nose: two soft arcs
    const double arcs[2][3] = {{48, 20, 0.9}, {57, 24, 0.6}};
    for (const auto& a : arcs) {
        double x = a[0];
        double r = a[1];
        // A vertical gradient across the arc's height, transparent at both ends and strongest at
        // its middle.
        cairo_pattern_t* fade = cairo_pattern_create_linear(0, 40 - r, 0, 40 + r);
        AddStop(fade, 0, Hex(0xe6f6ff), 0);
        AddStop(fade, 0.5, Hex(0xffffff), a[2]);
        AddStop(fade, 1, Hex(0xe6f6ff), 0);
        cairo_set_source(cr, fade);
        cairo_set_line_width(cr, 2.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The centre is at x - r, so the arc's rightmost point lands at x. It spans ±0.75 rad
        // around the rightward direction.
        cairo_arc(cr, x - r, 41, r, -0.75, 0.75);
        cairo_stroke(cr);
        cairo_pattern_destroy(fade);
    }
    // Short speed ticks
    const double ticks[2][3] = {{38, 50, 27}, {40, 54, 55}};
    for (const auto& t : ticks) {
        cairo_pattern_t* fade = cairo_pattern_create_linear(t[0], 0, t[1], 0);
        AddStop(fade, 0, Hex(0xffffff), 0);
        AddStop(fade, 1, Hex(0xffffff), 0.7);
        cairo_set_source(cr, fade);
        cairo_set_line_width(cr, 1.6);
        cairo_move_to(cr, t[0], t[2]);
        cairo_line_to(cr, t[1], t[2]);
        cairo_stroke(cr);
        cairo_pattern_destroy(fade);
    }
}

}  // namespace

void MakeGameSprites(const std::string& dataDir, std::vector<SheetEntry>& sheet) {
    // 640 x 640 px holds 10 x 10 cells of 64 px.
    Picture gfx(640, 640);

    InCell(gfx, 0, [](cairo_t* cr) { DrawShrew(cr, ShrewPose{}); });
    for (int i = 1; i <= 7; i++) {
        ShrewPose pose;
        // Seven run phases, 0, 1/7, ... 6/7. They stop short of 1, so the loop's last frame
        // doesn't repeat the first.
        pose.phase = (i - 1) / 7.0;
        // `pose` is captured by reference. This works only because InCell calls `paint` before
        // returning.
        InCell(gfx, i, [&](cairo_t* cr) { DrawShrew(cr, pose); });
    }
    InCell(gfx, 8, [](cairo_t* cr) { DrawShrewBall(cr); });
    InCell(gfx, 9, [](cairo_t* cr) { DrawShrewDazed(cr); });

    Picture earth(128, 128);
    // Earth must be painted before the ground, because PaintGround copies from it.
    PaintEarth(earth);
    Picture ground(128, 64);
    PaintGround(ground, earth);
    // The ground strip's two halves go to cells 14 and 15, in row 1.
    CopyRegion(ground, 0, 0, 64, 64, gfx, 4 * CELL, 1 * CELL);   // 14
    CopyRegion(ground, 64, 0, 64, 64, gfx, 5 * CELL, 1 * CELL);  // 15
    // The earth's upper half goes to cells 20/21 in row 2, and its lower half to cells 10/11 in
    // row 1.
    CopyRegion(earth, 0, 0, 64, 64, gfx, 0, 2 * CELL);           // 20
    CopyRegion(earth, 64, 0, 64, 64, gfx, CELL, 2 * CELL);       // 21
    CopyRegion(earth, 0, 64, 64, 64, gfx, 0, 1 * CELL);          // 10
    CopyRegion(earth, 64, 64, 64, 64, gfx, CELL, 1 * CELL);      // 11

    Picture spikes(128, 64);
    PaintSpikes(spikes.cr());
    // PaintSpikes gets only the context, so its drawing is flushed here before CopyRegion reads
    // the pixels.
    cairo_surface_flush(spikes.surface());
    CopyRegion(spikes, 0, 0, 64, 64, gfx, 0, 3 * CELL);     // 30
    CopyRegion(spikes, 64, 0, 64, 64, gfx, CELL, 3 * CELL); // 31

    InCell(gfx, 32, [](cairo_t* cr) { PaintStrawberry(cr); });

    Picture pillar(64, 256);
    PaintPillar(pillar);
    // The pillar's top cell goes to column 3 of row 3 (cell 33), and each lower piece one column
    // further right.
    for (int i = 0; i < 4; i++) CopyRegion(pillar, 0, i * CELL, 64, 64, gfx, (3 + i) * CELL, 3 * CELL);  // 33-36

    InCell(gfx, 40, [](cairo_t* cr) { PaintTrailStreaks(cr); });
    InCell(gfx, 41, [](cairo_t* cr) { PaintBowStreaks(cr); });
    // Face widths for the three spin frames, from full face to nearly edge-on.
    const double turns[3] = {1.0, 0.62, 0.16};
    for (int i = 0; i < 3; i++) InCell(gfx, 42 + i, [&](cairo_t* cr) { PaintCoin(cr, turns[i]); });

    SavePng(gfx, dataDir + "/266/gfx.png");

    SheetEntry entry;
    entry.title = "266/gfx.png - game sprites (64 x 64 cells)";
    entry.path = dataDir + "/266/gfx.png";
    entry.cellW = CELL;
    entry.cellH = CELL;
    entry.scale = 2;
    // Labels are keyed by cell index, so the order of this list doesn't affect which cell a label
    // names.
    entry.cells = {{0, "0 stand"},    {1, "1 run"},       {2, "2 run"},      {3, "3 run"},      {4, "4 run"},
                   {5, "5 run"},      {6, "6 run"},       {7, "7 run"},      {8, "8 air"},      {9, "9 dead"},
                   {14, "14 ground"}, {15, "15 ground"},  {20, "20 earth"},  {21, "21 earth"},  {10, "10 earth"},
                   {11, "11 earth"},  {30, "30 spikes"},  {31, "31 spikes"}, {32, "32 prize"},  {33, "33 pillar"},
                   {34, "34 pillar"}, {35, "35 pillar"},  {36, "36 pillar"}, {40, "40 streak"}, {41, "41 streak"},
                   {42, "42 bonus"},  {43, "43 bonus"},   {44, "44 bonus"}};
    sheet.push_back(entry);
}

}  // namespace gen
