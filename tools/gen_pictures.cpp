// Pictures besides the sprite sheet: the game's title logo, the sixteen badge
// medallions, the framework's icon sheet, and the framework and site logos.
//
// Icons are drawn light (white and greys) because the framework tints them
// with the drawing colour; their dark parts are dark grey, never black, since
// black is the mask colour of the sheets.
#include "gen_common.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace gen {

namespace {

// ---------------------------------------------------------------------------
// Title logo: "Ultra Merry" over "Nimble Shrew", with the shrew running.
// ---------------------------------------------------------------------------

// Draws a line of lettering with a drop shadow, a thick dark outline, a
// gradient fill and a light rim along the top. (x, y) is the baseline start.
void Lettering(cairo_t* cr, const FontFile& font, const std::string& text, double size, double x, double y,
               Rgb top, Rgb middle, Rgb bottom) {
    // Selects the face and size before anything else, because every text path traced below takes
    // its glyph outlines from them.
    font.Use(cr, size);
    cairo_font_extents_t fe{};
    cairo_font_extents(cr, &fe);
    const Rgb outline = Hex(0x3b1a0e);
    // The fill gradient and the gloss band are measured from this fixed ascent of 72% of the size,
    // not from the font's own extents. At size 80 the gradient runs from 57.6 units above the
    // baseline down to the baseline.
    const double ascent = size * 0.72;
    // Shadow
    cairo_new_path(cr);
    // The shadow is the text moved 5% of the size right and 8% down. It is stroked at 16% of the
    // size, which reaches 8% past each edge, where the halo reaches 10%. At size 100 the shadow
    // shows 3 units to the right and 6 units below the halo, and stays hidden on the left and top.
    TextPath(cr, text, x + size * 0.05, y + size * 0.08);
    SetColour(cr, Hex(0x2a1208), 0.45);
    cairo_set_line_width(cr, size * 0.16);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Filling the same path after stroking it makes the shadow solid under the letters as well as
    // round them.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // Outline: white halo, then the dark line inside it
    cairo_new_path(cr);
    TextPath(cr, text, x, y);
    cairo_set_source_rgb(cr, 1, 0.98, 0.94);
    cairo_set_line_width(cr, size * 0.2);
    cairo_stroke_preserve(cr);
    SetColour(cr, outline);
    cairo_set_line_width(cr, size * 0.12);
    // The path is kept for the gradient fill. That fill covers the inner half of both strokes, so
    // only their outer parts remain visible.
    cairo_stroke_preserve(cr);
    // Fill
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, y - ascent, 0, y);
    AddStop(fill, 0, top);
    AddStop(fill, 0.5, middle);
    AddStop(fill, 1, bottom);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // Gloss on the upper part of the letters
    cairo_save(cr);
    TextPath(cr, text, x, y);
    cairo_clip(cr);
    // The band is 2000 wide, enough for any line. At size 100 it starts 10 above the 72-unit
    // ascent and is 40.24 tall, so it whitens the top 30.24 units, 42% of the ascent.
    cairo_rectangle(cr, x - 10, y - ascent - 10, 2000, ascent * 0.42 + 10);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
    // Leaves no path behind for the caller's next drawing call.
    cairo_new_path(cr);
}

// Paints a 760 x 360 picture from back to front: the burst, both lettering lines, the speed lines,
// the shrew and the sparkles. Each layer covers the ones drawn before it.
void MakeTitleLogo(const std::string& path, const FontFile& font) {
    const int w = 760;
    const int h = 360;
    Picture pic(w, h);
    cairo_t* cr = pic.cr();

    // Size each line to its width.
    font.Use(cr, 100);
    double topWidth = TextWidth(cr, "Ultra Merry");
    double bottomWidth = TextWidth(cr, "Nimble Shrew");
    // The bottom line is made 690 wide, leaving 35 on each side. The top line is the smaller of
    // 80% of that size and the size that makes it 470 wide. If "Nimble Shrew" measures 600 at size
    // 100, its size becomes 115 and the top line's size is at most 92.
    double bottomSize = 100 * 690 / bottomWidth;
    double topSize = std::min(bottomSize * 0.8, 100 * 470 / topWidth);
    // Both lines are measured again at their final sizes, because these widths position the bottom
    // line and the shrew.
    font.Use(cr, topSize);
    topWidth = TextWidth(cr, "Ultra Merry");
    font.Use(cr, bottomSize);
    bottomWidth = TextWidth(cr, "Nimble Shrew");

    // A sunny burst behind the lettering
    cairo_save(cr);
    // Halving y turns the circles of the burst into ellipses twice as wide as they are tall,
    // centred at (380, 190).
    cairo_translate(cr, w / 2.0, 190);
    cairo_scale(cr, 1.0, 0.5);
    cairo_pattern_t* sun = cairo_pattern_create_radial(0, 0, 20, 0, 0, 360);
    AddStop(sun, 0, Hex(0xfff6c0), 0.85);
    AddStop(sun, 0.6, Hex(0xffe08a), 0.35);
    AddStop(sun, 1, Hex(0xffe08a), 0);
    // Sixteen wedges, each spanning π/16, which is half of the 2π/16 spacing, so rays and gaps of
    // equal width alternate round the centre.
    for (int i = 0; i < 16; i++) {
        double a0 = i * 2 * M_PI / 16;
        cairo_move_to(cr, 0, 0);
        cairo_arc(cr, 0, 0, 360, a0, a0 + M_PI / 16);
        cairo_close_path(cr);
    }
    cairo_set_source(cr, sun);
    cairo_fill(cr);
    // DEST_IN multiplies the alpha already drawn by the pattern's alpha inside a 330 disc, fading
    // the rays a second time toward the rim. Cairo treats this operator as unbounded, so it must
    // run before anything else is drawn.
    cairo_arc(cr, 0, 0, 330, 0, 2 * M_PI);
    cairo_set_source(cr, sun);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pattern_destroy(sun);
    cairo_restore(cr);

    // Lines, slightly tilted for pace
    cairo_save(cr);
    // Rotates by -0.05 radians (about 2.9 degrees) about the picture's centre. In cairo's downward
    // y this is anticlockwise, so both lines rise toward the right.
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, -0.05);
    cairo_translate(cr, -w / 2.0, -h / 2.0);
    Lettering(cr, font, "Ultra Merry", topSize, 40, 150, Hex(0xffe0f4), Hex(0xff6fb5), Hex(0xd62d7c));
    // Only the bottom line is centred. The top line starts at a fixed x of 40, and its end is what
    // places the shrew.
    Lettering(cr, font, "Nimble Shrew", bottomSize, (w - bottomWidth) / 2, 298, Hex(0xfff7a0), Hex(0xffc21e),
              Hex(0xff7418));
    cairo_restore(cr);

    // The shrew dashing past the top line, with speed lines behind it
    const double scale = 3.1;
    // Puts the shrew 10 past the end of the top line, treated as 64 units wide at 3.1 times scale.
    // It is clamped so it ends 6 from the right edge, which caps x at 555.6. With a top width of
    // 420 it sits at x = 470.
    const double sx = std::min(w - 64 * scale - 6, 40 + topWidth + 10);
    const double sy = 8;
    for (int i = 0; i < 4; i++) {
        // The four lines sit at y = 113.4, 138.2, 163.0 and 187.8, alternate between 70 and 110 in
        // length, and thin from width 5 to 3.2. They are drawn before the shrew, which covers
        // their ends at sx + 40.
        double y = sy + (34 + i * 8) * scale;
        double len = 70 + (i % 2) * 40;
        // The gradient runs from fully clear at each line's start to 95% white just past sx, so
        // the lines fade in toward the shrew.
        cairo_pattern_t* fade = cairo_pattern_create_linear(sx - len, 0, sx + 30, 0);
        AddStop(fade, 0, Hex(0xffffff), 0);
        AddStop(fade, 1, Hex(0xffffff), 0.95);
        cairo_set_source(cr, fade);
        cairo_set_line_width(cr, 5 - i * 0.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, sx - len, y);
        cairo_line_to(cr, sx + 40, y);
        cairo_stroke(cr);
        cairo_pattern_destroy(fade);
    }
    cairo_save(cr);
    cairo_translate(cr, sx, sy);
    cairo_scale(cr, scale, scale);
    ShrewPose pose;
    pose.phase = 3 / 7.0;
    DrawShrew(cr, pose);
    cairo_restore(cr);

    // Sparkles
    const double sparkles[5][3] = {{34, 40, 9}, {722, 300, 8}, {300, 28, 6}, {18, 250, 6}, {470, 330, 5}};
    // Five fixed four-pointed sparkles near the edges, each filled cream and then outlined in
    // orange.
    for (const auto& s : sparkles) {
        StarPath(cr, s[0], s[1], s[2], s[2] * 0.3, 4, 0);
        cairo_set_source_rgb(cr, 1, 1, 0.85);
        cairo_fill_preserve(cr);
        SetColour(cr, Hex(0xffb000), 0.8);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    SavePng(pic, path);
}

// ---------------------------------------------------------------------------
// Badges: sixteen round medallions, each its own colour and emblem.
// ---------------------------------------------------------------------------

void EmblemPath(cairo_t* cr, int kind) {
    // All emblems fit a circle of radius 14 round (0, 0).
    switch (kind) {
    // The kind is the badge number. Any value above 14 falls to the default case and draws the
    // arrow.
    case 0:  // star
        StarPath(cr, 0, 1, 14, 6, 5, 0);
        break;
    case 1:  // heart
        // Two curves meet at the tip (0, 12) and at the notch (0, -5), which makes the heart
        // symmetric about x = 0.
        cairo_move_to(cr, 0, 12);
        cairo_curve_to(cr, -16, 1, -11, -13, 0, -5);
        cairo_curve_to(cr, 11, -13, 16, 1, 0, 12);
        cairo_close_path(cr);
        break;
    case 2:  // lightning
        cairo_move_to(cr, 3, -14);
        cairo_line_to(cr, -8, 2);
        cairo_line_to(cr, -1, 2);
        cairo_line_to(cr, -4, 14);
        cairo_line_to(cr, 8, -3);
        cairo_line_to(cr, 1, -3);
        cairo_close_path(cr);
        break;
    case 3:  // paw print
        EllipsePath(cr, 0, 5, 7, 6);
        EllipsePath(cr, -8, -3, 2.8, 3.4);
        EllipsePath(cr, -3, -9, 2.8, 3.4);
        EllipsePath(cr, 3, -9, 2.8, 3.4);
        EllipsePath(cr, 8, -3, 2.8, 3.4);
        break;
    case 4:  // crown
        cairo_move_to(cr, -13, 9);
        cairo_line_to(cr, -13, -8);
        cairo_line_to(cr, -6, -1);
        cairo_line_to(cr, 0, -11);
        cairo_line_to(cr, 6, -1);
        cairo_line_to(cr, 13, -8);
        cairo_line_to(cr, 13, 9);
        cairo_close_path(cr);
        break;
    case 5:  // leaf
        cairo_move_to(cr, -11, 11);
        cairo_curve_to(cr, -13, -6, 0, -13, 12, -12);
        cairo_curve_to(cr, 12, 2, 4, 13, -11, 11);
        cairo_close_path(cr);
        break;
    case 6:  // berry
        // A full circle for the berry, then a star at (0, -8) that overlaps its top edge.
        // MakeBadges fills this kind with the winding rule so the overlap stays filled.
        cairo_arc(cr, 0, 3, 10, 0, 2 * M_PI);
        cairo_close_path(cr);
        StarPath(cr, 0, -8, 7, 2.5, 5, 0);
        break;
    case 7:  // flame
        cairo_move_to(cr, 0, 13);
        cairo_curve_to(cr, -12, 12, -11, -2, -4, -6);
        cairo_curve_to(cr, -4, -1, -1, 0, 0, -14);
        cairo_curve_to(cr, 6, -8, 12, -1, 10, 5);
        cairo_curve_to(cr, 9, 10, 5, 13, 0, 13);
        cairo_close_path(cr);
        break;
    case 8:  // crescent moon
        // The second circle is traced with arc_negative, in the opposite direction to the first,
        // in its own sub-path.
        cairo_arc(cr, 0, 0, 13, 0.0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 6, -4, 10.5, 2 * M_PI, 0);
        cairo_close_path(cr);
        break;
    case 9:  // sun
        // Three pieces nested round (0, 0): the rayed star, a reversed circle of radius 6.5 and a
        // disc of radius 4.5. Under the even-odd rule used for this kind, the 6.5 circle cuts a
        // gap and the 4.5 disc is filled again, leaving a 2-unit ring between the centre and the
        // rays.
        StarPath(cr, 0, 0, 14, 9.5, 12, 0);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 0, 0, 6.5, 2 * M_PI, 0);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 4.5, 0, 2 * M_PI);
        cairo_close_path(cr);
        break;
    case 10:  // clover
        // Three circles of radius 6 whose centres lie 6 from (0, -1), at -90°, 30° and 150°.
        // Neighbouring centres are about 10.4 apart, so the leaves overlap, and this kind is
        // filled with the winding rule.
        for (int i = 0; i < 3; i++) {
            double a = -M_PI / 2 + i * 2 * M_PI / 3;
            cairo_new_sub_path(cr);
            cairo_arc(cr, std::cos(a) * 6, std::sin(a) * 6 - 1, 6, 0, 2 * M_PI);
            cairo_close_path(cr);
        }
        cairo_move_to(cr, -1, 4);
        cairo_line_to(cr, 5, 14);
        cairo_line_to(cr, 7, 13);
        cairo_line_to(cr, 2, 3);
        cairo_close_path(cr);
        break;
    case 11:  // gem
        cairo_move_to(cr, -13, -3);
        cairo_line_to(cr, -7, -11);
        cairo_line_to(cr, 7, -11);
        cairo_line_to(cr, 13, -3);
        cairo_line_to(cr, 0, 13);
        cairo_close_path(cr);
        break;
    case 12:  // shield
        cairo_move_to(cr, 0, -13);
        cairo_curve_to(cr, 5, -10, 9, -10, 12, -10);
        cairo_curve_to(cr, 12, 3, 8, 9, 0, 14);
        cairo_curve_to(cr, -8, 9, -12, 3, -12, -10);
        cairo_curve_to(cr, -9, -10, -5, -10, 0, -13);
        cairo_close_path(cr);
        break;
    case 13:  // music note
        EllipsePath(cr, -5, 9, 5.5, 4.2);
        // The stem is a separate rectangle that overlaps the note head, which is why kind 13 also
        // fills with the winding rule.
        cairo_rectangle(cr, -1, -12, 3, 21);
        cairo_move_to(cr, 2, -12);
        cairo_curve_to(cr, 8, -10, 11, -6, 9, 0);
        cairo_curve_to(cr, 9, -5, 6, -7, 2, -7);
        cairo_close_path(cr);
        break;
    case 14:  // trophy
        cairo_move_to(cr, -10, -12);
        cairo_line_to(cr, 10, -12);
        cairo_curve_to(cr, 10, 0, 6, 3, 2, 4);
        cairo_line_to(cr, 2, 8);
        cairo_line_to(cr, 7, 8);
        cairo_line_to(cr, 7, 13);
        cairo_line_to(cr, -7, 13);
        cairo_line_to(cr, -7, 8);
        cairo_line_to(cr, -2, 8);
        cairo_line_to(cr, -2, 4);
        cairo_curve_to(cr, -6, 3, -10, 0, -10, -12);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        // Each handle goes out along a half circle of radius 4.5 and back along one of radius 2.2,
        // giving a C-shaped band. The right handle mirrors the left.
        cairo_arc(cr, -10, -6, 4.5, M_PI / 2, 1.5 * M_PI);
        cairo_arc_negative(cr, -10, -6, 2.2, 1.5 * M_PI, M_PI / 2);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 10, -6, 4.5, M_PI / 2, -M_PI / 2);
        cairo_arc(cr, 10, -6, 2.2, -M_PI / 2, M_PI / 2);
        cairo_close_path(cr);
        break;
    default:  // rocket-ish arrow: speed
        // A shaft 8 tall from x = -13 to 2, and a head reaching x = 14 that is 22 tall.
        cairo_move_to(cr, -13, -4);
        cairo_line_to(cr, 2, -4);
        cairo_line_to(cr, 2, -11);
        cairo_line_to(cr, 14, 0);
        cairo_line_to(cr, 2, 11);
        cairo_line_to(cr, 2, 4);
        cairo_line_to(cr, -13, 4);
        cairo_close_path(cr);
        break;
    }
}

// Draws a 4 x 4 grid of 64-pixel badges into a 256 x 256 sheet. Each badge is built from the rim,
// disc, emblem and gloss, in that order, under its own save and restore.
void MakeBadges(const std::string& path) {
    Picture pic(256, 256);
    cairo_t* cr = pic.cr();
    const uint32_t inner[16] = {0x2f6fd6, 0xe0344f, 0x7a3fc9, 0x2f9e5a, 0x1f8f9a, 0x3fa02a, 0xc2185b, 0xe8641a,
                                0x283e8a, 0xf0a020, 0x2a9a4a, 0x1d9fd8, 0x8a8f98, 0xa03fb0, 0xb07a10, 0xd6402a};
    const uint32_t emblem[16] = {0xfff27a, 0xffe6ec, 0xfff27a, 0xfff3e0, 0xffe066, 0xdcffb0, 0xffd6e6, 0xfff06a,
                                 0xfff6c8, 0xfff8d0, 0xe8ffd8, 0xe6fbff, 0xffffff, 0xffffff, 0xfff0a0, 0xffffff};
    // Rims: bronze, silver, gold in turn
    const uint32_t rims[3][3] = {{0xf3c08a, 0xc27a3a, 0x7a4416}, {0xffffff, 0xb9c2cc, 0x6a7380},
                                 {0xfff2a0, 0xf0b420, 0x8a5a08}};
    for (int k = 0; k < 16; k++) {
        cairo_save(cr);
        // Centres badge k in its cell. For example, k = 5 is column 1, row 1, at (96, 96).
        cairo_translate(cr, (k % 4) * 64 + 32, (k / 4) * 64 + 32);
        // The index reduces to (2·row + column) mod 3. Side-by-side badges differ by 1 and stacked
        // badges by 2, so no two neighbours share a metal. For example, k = 5 gives (5 + 1) % 3 =
        // 0, bronze.
        const auto& rim = rims[(k + k / 4) % 3];
        // Rim with notches
        StarPath(cr, 0, 0, 30.5, 28.5, 24, 0);
        SetColour(cr, Hex(0x2a1a10));
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        // A diagonal gradient from the rim's light colour at the top left to its dark colour at
        // the bottom right.
        cairo_pattern_t* metal = cairo_pattern_create_linear(-24, -28, 24, 28);
        AddStop(metal, 0, Hex(rim[0]));
        AddStop(metal, 0.5, Hex(rim[1]));
        AddStop(metal, 1, Hex(rim[2]));
        cairo_set_source(cr, metal);
        cairo_fill(cr);
        cairo_pattern_destroy(metal);
        // Inner disc
        cairo_arc(cr, 0, 0, 22.5, 0, 2 * M_PI);
        // The inner disc is outlined in the rim's darkest colour, and the fill that follows covers
        // the inner half of that line.
        SetColour(cr, Hex(rim[2]));
        cairo_set_line_width(cr, 2);
        cairo_stroke_preserve(cr);
        Rgb in = Hex(inner[k]);
        // The focus is a small circle at (-7, -9), so the first stop's colour gathers up and to
        // the left of centre before turning into the badge colour.
        cairo_pattern_t* disc = cairo_pattern_create_radial(-7, -9, 2, 0, 0, 24);
        AddStop(disc, 0, Shade(in, 1.45));
        AddStop(disc, 0.6, in);
        AddStop(disc, 1, Shade(in, 0.65));
        cairo_set_source(cr, disc);
        cairo_fill(cr);
        cairo_pattern_destroy(disc);
        // Emblem
        cairo_save(cr);
        // Scaling by 1.05 makes the 14-radius emblems about 14.7, well inside the 22.5 disc. Their
        // outline width is scaled too.
        cairo_scale(cr, 1.05, 1.05);
        EmblemPath(cr, k);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        // The even-odd rule lets the reversed circles of the moon and sun open gaps. The four
        // listed kinds are made of overlapping pieces, which even-odd would cut into holes where
        // they cross, so they use winding. The rule is reset by the restore below.
        if (k == 3 || k == 6 || k == 10 || k == 13) cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        SetColour(cr, Shade(in, 0.4));
        cairo_set_line_width(cr, 2.6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The outline is stroked first in a deep shade of the disc colour, and then the fill
        // covers its inner half.
        cairo_stroke_preserve(cr);
        SetColour(cr, Hex(emblem[k]));
        cairo_fill(cr);
        cairo_restore(cr);
        // Gloss
        cairo_arc(cr, 0, 0, 20.5, M_PI * 1.05, M_PI * 1.55);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
        cairo_set_line_width(cr, 2.4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    SavePng(pic, path);
}

// ---------------------------------------------------------------------------
// Icons: 8 x 8 cells of 16 x 16.
// ---------------------------------------------------------------------------

const Rgb ICON_LINE = Hex(0xffffff);
// ICON_DARK is used in DrawIcon only with partial alpha, so dark faces are always somewhat
// see-through over the layers beneath them.
const Rgb ICON_MID = Hex(0xb8b8b8);
const Rgb ICON_DARK = Hex(0x303030);

// Sets round caps and joins on every call, then strokes, which consumes the current path.
void IconStroke(cairo_t* cr, double width, Rgb colour = ICON_LINE, double alpha = 1) {
    SetColour(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Fills and consumes the current path, so each shape must be traced again before any later use.
void IconFill(cairo_t* cr, Rgb colour = ICON_LINE, double alpha = 1) {
    SetColour(cr, colour, alpha);
    cairo_fill(cr);
}

// A speaker body facing right, the base of most audio-driver icons.
void SpeakerPath(cairo_t* cr) {
    // A box from x 1.5 to 4.5 and a cone flaring to x = 8 and from y 2.5 to 13.5, inside the 16 x
    // 16 cell.
    cairo_move_to(cr, 1.5, 6);
    cairo_line_to(cr, 4.5, 6);
    cairo_line_to(cr, 8, 2.5);
    cairo_line_to(cr, 8, 13.5);
    cairo_line_to(cr, 4.5, 10);
    cairo_line_to(cr, 1.5, 10);
    cairo_close_path(cr);
}

// The arcs are centred at (8, 8) with radii 2.8, 5.4 and 8.0, spanning ±0.8 radians to the right.
// The third reaches x = 16, and the cell clip set in MakeIcons trims its outer half-stroke.
void SoundWaves(cairo_t* cr, int count) {
    for (int i = 0; i < count; i++) {
        // Each arc starts with no current point, so cairo_arc adds no line joining it to the
        // previous wave.
        cairo_new_path(cr);
        cairo_arc(cr, 8, 8, 2.8 + i * 2.6, -0.8, 0.8);
        IconStroke(cr, 1.3);
    }
}

// The index runs from 0 to 15, mapped from cells 24 to 39 by DrawIcon. Index 15 and anything above
// it draws the circled speaker.
void DrawAudioIcon(cairo_t* cr, int index) {
    switch (index) {
    case 0:
    case 1:
    case 2:  // speaker with one to three waves
        SpeakerPath(cr);
        IconFill(cr);
        SoundWaves(cr, index + 1);
        break;
    case 3:  // headphones
        // The band is the upper half circle (π to 2π in downward y), and the ear cups are two
        // filled rounded rectangles at its ends.
        cairo_arc(cr, 8, 9, 6, M_PI, 2 * M_PI);
        IconStroke(cr, 1.6);
        RoundedRectPath(cr, 1, 8.5, 3.5, 6, 1.2);
        RoundedRectPath(cr, 11.5, 8.5, 3.5, 6, 1.2);
        IconFill(cr);
        break;
    case 4:  // muted speaker
        SpeakerPath(cr);
        IconFill(cr);
        cairo_move_to(cr, 10, 5.5);
        cairo_line_to(cr, 15, 10.5);
        cairo_move_to(cr, 15, 5.5);
        cairo_line_to(cr, 10, 10.5);
        IconStroke(cr, 1.6);
        break;
    case 5:  // note
        EllipsePath(cr, 5, 12, 3.2, 2.4);
        IconFill(cr);
        cairo_move_to(cr, 7.6, 12);
        cairo_line_to(cr, 7.6, 2);
        cairo_curve_to(cr, 10, 3, 13, 4, 12.5, 8);
        IconStroke(cr, 1.5);
        break;
    case 6:  // sound wave
        cairo_move_to(cr, 1, 8);
        // The sine is multiplied by sin(xπ/16), which is zero at both cell edges, so the wave
        // tapers at its ends. At x = 8 it reaches 5.5·sin(7.2), about 4.4, putting y near 12.4.
        for (int x = 1; x <= 15; x++) cairo_line_to(cr, x, 8 + 5.5 * std::sin(x * 0.9) * std::sin(x * M_PI / 16));
        IconStroke(cr, 1.4);
        break;
    case 7:  // sound chip
        RoundedRectPath(cr, 4, 4, 8, 8, 1.2);
        IconFill(cr);
        // Pins at 5.5, 8 and 10.5 on each of the four sides, all gathered into one path and
        // stroked once.
        for (int i = 0; i < 3; i++) {
            double p = 5.5 + i * 2.5;
            cairo_move_to(cr, p, 1.5);
            cairo_line_to(cr, p, 4);
            cairo_move_to(cr, p, 12);
            cairo_line_to(cr, p, 14.5);
            cairo_move_to(cr, 1.5, p);
            cairo_line_to(cr, 4, p);
            cairo_move_to(cr, 12, p);
            cairo_line_to(cr, 14.5, p);
        }
        IconStroke(cr, 1.0, ICON_MID);
        break;
    case 8:  // mixer faders
        // Faders at x 3.5, 8 and 12.5, with knobs at y = 3 + (5i mod 9), which gives 3, 8 and 4.
        for (int i = 0; i < 3; i++) {
            double x = 3.5 + i * 4.5;
            cairo_move_to(cr, x, 2);
            cairo_line_to(cr, x, 14);
            IconStroke(cr, 1.0, ICON_MID);
            RoundedRectPath(cr, x - 2, 3 + ((i * 5) % 9), 4, 3, 0.8);
            IconFill(cr);
        }
        break;
    case 9:  // loudspeaker box
        RoundedRectPath(cr, 3, 1.5, 10, 13, 1.5);
        IconStroke(cr, 1.2);
        cairo_arc(cr, 8, 10, 2.8, 0, 2 * M_PI);
        IconFill(cr);
        cairo_arc(cr, 8, 4.8, 1.4, 0, 2 * M_PI);
        IconFill(cr);
        break;
    case 10:  // level bars
        // The heights come out as 6, 3, 10, 7 and 4, all standing on y = 14.5, and the five
        // rectangles are filled together.
        for (int i = 0; i < 5; i++) {
            double hgt = 3 + ((i * 7 + 3) % 10);
            cairo_rectangle(cr, 1.5 + i * 2.8, 14.5 - hgt, 2, hgt);
        }
        IconFill(cr);
        break;
    case 11:  // bell
        cairo_move_to(cr, 2.5, 12);
        cairo_curve_to(cr, 4.5, 10, 3.5, 3, 8, 3);
        cairo_curve_to(cr, 12.5, 3, 11.5, 10, 13.5, 12);
        cairo_close_path(cr);
        IconFill(cr);
        cairo_arc(cr, 8, 13.5, 1.6, 0, 2 * M_PI);
        IconFill(cr);
        break;
    case 12:  // radio
        RoundedRectPath(cr, 1.5, 5, 13, 9, 1.5);
        IconStroke(cr, 1.2);
        cairo_arc(cr, 5.5, 9.5, 2.2, 0, 2 * M_PI);
        IconFill(cr);
        cairo_move_to(cr, 9.5, 8);
        cairo_line_to(cr, 12.5, 8);
        cairo_move_to(cr, 9.5, 11);
        cairo_line_to(cr, 12.5, 11);
        cairo_move_to(cr, 4, 5);
        cairo_line_to(cr, 11, 1.5);
        IconStroke(cr, 1.0);
        break;
    case 13:  // two notes
        EllipsePath(cr, 3.8, 12.5, 2.6, 2);
        EllipsePath(cr, 11.2, 11, 2.6, 2);
        IconFill(cr);
        cairo_move_to(cr, 6, 12.5);
        cairo_line_to(cr, 6, 3.5);
        cairo_line_to(cr, 13.5, 2);
        cairo_line_to(cr, 13.5, 11);
        IconStroke(cr, 1.4);
        break;
    case 14:  // microphone
        RoundedRectPath(cr, 5.5, 1.5, 5, 8.5, 2.5);
        IconFill(cr);
        // An arc from 0 to π is the lower half circle in downward y, forming the cradle under the
        // capsule. The stand then starts with a move_to, so it is not joined to the arc.
        cairo_arc(cr, 8, 7, 4.5, 0, M_PI);
        cairo_move_to(cr, 8, 11.5);
        cairo_line_to(cr, 8, 14.5);
        cairo_move_to(cr, 5, 14.5);
        cairo_line_to(cr, 11, 14.5);
        IconStroke(cr, 1.2);
        break;
    default:  // speaker in a circle
        cairo_arc(cr, 8, 8, 6.8, 0, 2 * M_PI);
        IconStroke(cr, 1.2);
        // Paths keep their device-space shape, so this speaker, shrunk to 60% by 56% and moved to
        // about x 4.1–8, y 4.9–11.1, stays that size after the restore and is then filled.
        cairo_save(cr);
        cairo_translate(cr, 3.2, 3.5);
        cairo_scale(cr, 0.6, 0.56);
        SpeakerPath(cr);
        cairo_restore(cr);
        IconFill(cr);
        cairo_arc(cr, 8, 8, 2.6, -0.8, 0.8);
        IconStroke(cr, 1.0);
        break;
    }
}

// Draws one 16 x 16 cell in local coordinates. Cells that are not listed, and not in the 24–39
// range, are left empty.
void DrawIcon(cairo_t* cr, int cell) {
    switch (cell) {
    case 0:  // the engine test's sprite: a small filled shape
        StarPath(cr, 8, 8.5, 6.5, 3, 5, 0);
        IconFill(cr);
        break;
    case 3:  // key cap: light rim and bevel, a dark face for the key's name
        // The dark face sits high, from y 1.8 to 12.6, which leaves a 2.4 bevel below it and a 0.8
        // bevel above. That makes the key look raised.
        RoundedRectPath(cr, 1, 1, 14, 14, 3);
        IconFill(cr, ICON_MID);
        RoundedRectPath(cr, 2.2, 1.8, 11.6, 10.8, 2.2);
        IconFill(cr, ICON_DARK, 0.85);
        RoundedRectPath(cr, 1, 1, 14, 14, 3);
        IconStroke(cr, 1.1);
        break;
    case 7:  // graph marker
        cairo_arc(cr, 8, 8, 4.5, 0, 2 * M_PI);
        IconFill(cr);
        cairo_arc(cr, 8, 8, 5.6, 0, 2 * M_PI);
        IconStroke(cr, 1.0, ICON_MID, 0.8);
        cairo_arc(cr, 6.8, 6.8, 1.4, 0, 2 * M_PI);
        IconFill(cr, ICON_DARK, 0.25);
        break;
    case 8:  // hat: a four-way pad
        cairo_move_to(cr, 5.5, 1);
        cairo_line_to(cr, 10.5, 1);
        cairo_line_to(cr, 10.5, 5.5);
        cairo_line_to(cr, 15, 5.5);
        cairo_line_to(cr, 15, 10.5);
        cairo_line_to(cr, 10.5, 10.5);
        cairo_line_to(cr, 10.5, 15);
        cairo_line_to(cr, 5.5, 15);
        cairo_line_to(cr, 5.5, 10.5);
        cairo_line_to(cr, 1, 10.5);
        cairo_line_to(cr, 1, 5.5);
        cairo_line_to(cr, 5.5, 5.5);
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        IconFill(cr, ICON_DARK, 0.8);
        // The dark fill consumed the pad's path, so the same twelve points are traced again for
        // the white outline.
        cairo_move_to(cr, 5.5, 1);
        cairo_line_to(cr, 10.5, 1);
        cairo_line_to(cr, 10.5, 5.5);
        cairo_line_to(cr, 15, 5.5);
        cairo_line_to(cr, 15, 10.5);
        cairo_line_to(cr, 10.5, 10.5);
        cairo_line_to(cr, 10.5, 15);
        cairo_line_to(cr, 5.5, 15);
        cairo_line_to(cr, 5.5, 10.5);
        cairo_line_to(cr, 1, 10.5);
        cairo_line_to(cr, 1, 5.5);
        cairo_line_to(cr, 5.5, 5.5);
        cairo_close_path(cr);
        IconStroke(cr, 1.0);
        break;
    case 9:  // stick axis: a stick with arrows to both sides
        // A mid-grey base ellipse, a stem and a ball, plus two triangles pointing left and right
        // at the ball's height.
        EllipsePath(cr, 8, 13, 5, 2);
        IconFill(cr, ICON_MID);
        cairo_move_to(cr, 8, 13);
        cairo_line_to(cr, 8, 6);
        IconStroke(cr, 1.6);
        cairo_arc(cr, 8, 5, 2.6, 0, 2 * M_PI);
        IconFill(cr);
        cairo_move_to(cr, 0.8, 5);
        cairo_line_to(cr, 3, 3);
        cairo_line_to(cr, 3, 7);
        cairo_close_path(cr);
        cairo_move_to(cr, 15.2, 5);
        cairo_line_to(cr, 13, 3);
        cairo_line_to(cr, 13, 7);
        cairo_close_path(cr);
        IconFill(cr);
        break;
    case 10:  // joystick button
        cairo_arc(cr, 8, 8, 7, 0, 2 * M_PI);
        IconFill(cr, ICON_MID);
        cairo_arc(cr, 8, 7.4, 5.6, 0, 2 * M_PI);
        IconFill(cr, ICON_DARK, 0.85);
        cairo_arc(cr, 8, 8, 7, 0, 2 * M_PI);
        IconStroke(cr, 1.0);
        break;
    case 11:  // 4:3 screen
    case 12:  // wide screen
    {
        // The screen is 11 or 15 wide and centred, starting at x 2.5 or 0.5. It spans y 1.5 to 10,
        // and the stand and base are drawn below it.
        double wd = cell == 11 ? 11 : 15;
        double ht = cell == 11 ? 8.5 : 8.5;
        double x = (16 - wd) / 2;
        RoundedRectPath(cr, x, 1.5, wd, ht, 1);
        IconFill(cr, ICON_DARK, 0.6);
        RoundedRectPath(cr, x, 1.5, wd, ht, 1);
        IconStroke(cr, 1.2);
        cairo_move_to(cr, 8, 10.5);
        cairo_line_to(cr, 8, 13);
        IconStroke(cr, 1.6);
        cairo_move_to(cr, 4.5, 14);
        cairo_line_to(cr, 11.5, 14);
        IconStroke(cr, 1.4);
        break;
    }
    case 13:  // window
        RoundedRectPath(cr, 2, 3, 12, 10, 1);
        IconFill(cr, ICON_DARK, 0.6);
        cairo_rectangle(cr, 2, 3, 12, 3);
        IconFill(cr);
        RoundedRectPath(cr, 2, 3, 12, 10, 1);
        IconStroke(cr, 1.1);
        break;
    case 14:  // full screen: arrows to the corners
        cairo_rectangle(cr, 1, 1, 14, 14);
        IconFill(cr, ICON_DARK, 0.6);
        cairo_rectangle(cr, 1, 1, 14, 14);
        IconStroke(cr, 1.1);
        for (int i = 0; i < 4; i++) {
            double sx = (i % 2) ? 1 : -1;
            double sy = (i / 2) ? 1 : -1;
            // The signs go (-,-), (+,-), (-,+), (+,+) as i runs from 0 to 3. For i = 3 the shaft
            // runs from (9.5, 9.5) to (13, 13), and the head's tip is at (13.5, 13.5), with its
            // other corners at (10.5, 13.5) and (13.5, 10.5).
            cairo_move_to(cr, 8 + sx * 1.5, 8 + sy * 1.5);
            cairo_line_to(cr, 8 + sx * 5, 8 + sy * 5);
            IconStroke(cr, 1.3);
            cairo_move_to(cr, 8 + sx * 5.5, 8 + sy * 5.5);
            cairo_line_to(cr, 8 + sx * 2.5, 8 + sy * 5.5);
            cairo_line_to(cr, 8 + sx * 5.5, 8 + sy * 2.5);
            cairo_close_path(cr);
            IconFill(cr);
        }
        break;
    case 18:
    case 19:
    case 20:  // first, second, third choice: one to three pips
    {
        RoundedRectPath(cr, 1, 1, 14, 14, 3);
        IconFill(cr, ICON_DARK, 0.6);
        RoundedRectPath(cr, 1, 1, 14, 14, 3);
        IconStroke(cr, 1.1);
        // Cells 18, 19 and 20 give one, two and three pips, each taken from the matching row of
        // the table along the diagonal. Cell 19 puts its pips at (5, 5) and (11, 11).
        int pips = cell - 17;
        const double pos[3][3][2] = {{{8, 8}}, {{5, 5}, {11, 11}}, {{4.5, 4.5}, {8, 8}, {11.5, 11.5}}};
        for (int i = 0; i < pips; i++) cairo_arc(cr, pos[pips - 1][i][0], pos[pips - 1][i][1], 1.9, 0, 2 * M_PI);
        IconFill(cr);
        break;
    }
    case 21:  // slider track, left half (rounded end on the left)
        // The track is 20 long and runs past the cell edge, so the clip in MakeIcons squares off
        // its right end. Cell 22 is the same shape shifted 6 left, so only its right end is
        // rounded. The two cells sit side by side in the sheet's third row.
        RoundedRectPath(cr, 1, 5.5, 20, 5, 2.5);
        IconFill(cr, ICON_DARK, 0.7);
        RoundedRectPath(cr, 1, 5.5, 20, 5, 2.5);
        IconStroke(cr, 1.0);
        break;
    case 22:  // slider track, right half
        RoundedRectPath(cr, -5, 5.5, 20, 5, 2.5);
        IconFill(cr, ICON_DARK, 0.7);
        RoundedRectPath(cr, -5, 5.5, 20, 5, 2.5);
        IconStroke(cr, 1.0);
        break;
    case 23:  // slider knob
    {
        RoundedRectPath(cr, 4.5, 1.5, 7, 13, 2.5);
        // A horizontal gradient from white on the left to grey on the right, followed by a darker
        // outline and three grip lines at y 5.5, 8 and 10.5.
        cairo_pattern_t* knob = cairo_pattern_create_linear(4.5, 0, 11.5, 0);
        AddStop(knob, 0, Hex(0xffffff));
        AddStop(knob, 1, Hex(0x9a9a9a));
        cairo_set_source(cr, knob);
        cairo_fill(cr);
        cairo_pattern_destroy(knob);
        RoundedRectPath(cr, 4.5, 1.5, 7, 13, 2.5);
        IconStroke(cr, 1.0, Hex(0x505050));
        for (int i = 0; i < 3; i++) {
            cairo_move_to(cr, 6.5, 5.5 + i * 2.5);
            cairo_line_to(cr, 9.5, 5.5 + i * 2.5);
        }
        IconStroke(cr, 0.8, Hex(0x606060));
        break;
    }
    case 63:  // pointer: an arrow whose tip is the cell's top-left corner
        // Unlike the other icons, the pointer is filled pure white with a near-black outline.
        // Miter joins keep its tip sharp at (0.6, 0.6).
        cairo_move_to(cr, 0.6, 0.6);
        cairo_line_to(cr, 0.6, 13.5);
        cairo_line_to(cr, 3.9, 10.4);
        cairo_line_to(cr, 6.3, 15.2);
        cairo_line_to(cr, 8.6, 14.1);
        cairo_line_to(cr, 6.3, 9.5);
        cairo_line_to(cr, 10.6, 9.5);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        SetColour(cr, Hex(0x202020));
        cairo_set_line_width(cr, 1.1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr);
        break;
    default:
        // Cells 24 to 39, the sheet's fourth and fifth rows, hold the sixteen audio icons.
        if (cell >= 24 && cell <= 39) DrawAudioIcon(cr, cell - 24);
        break;
    }
}

// Draws every listed cell into a 128 x 128 sheet of 8 x 8 cells and records a label for each one.
// The label is the cell number as text.
void MakeIcons(const std::string& path, std::vector<std::pair<int, std::string>>& labels) {
    Picture pic(128, 128);
    cairo_t* cr = pic.cr();
    std::vector<int> cells = {0, 3, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 63};
    for (int i = 24; i <= 39; i++) cells.push_back(i);
    // The audio cells are appended after 63. Sorting restores ascending order, so the labels come
    // out in cell order.
    std::sort(cells.begin(), cells.end());
    for (int cell : cells) {
        cairo_save(cr);
        // Cell n is drawn at column n % 8 and row n / 8. For example, cell 63 is drawn at (112,
        // 112) and cell 21 at (80, 32). The clip keeps strokes from spilling into neighbouring
        // cells, and the restore removes both the shift and the clip.
        cairo_translate(cr, (cell % 8) * 16, (cell / 8) * 16);
        cairo_rectangle(cr, 0, 0, 16, 16);
        cairo_clip(cr);
        DrawIcon(cr, cell);
        cairo_restore(cr);
        labels.push_back({cell, std::to_string(cell)});
    }
    SavePng(pic, path);
}

// ---------------------------------------------------------------------------
// Framework logo (a cog holding a week of days) and site logo.
// ---------------------------------------------------------------------------

void CogPath(cairo_t* cr, double cx, double cy, double outer, double inner, int teeth) {
    // A new sub-path, so the cog is not joined to any current point. Only the very first point is
    // a move_to.
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth; i++) {
        double a = i * 2 * M_PI / teeth;
        double step = 2 * M_PI / teeth;
        // Each tooth is a trapezoid: its base lies on the inner radius at ±half a step and its top
        // on the outer radius at ±0.22 of a step. One tooth's last point is the same as the next
        // tooth's first, so the valleys are V-shaped. With 14 teeth, a step is about 25.7°.
        double pts[4][2] = {{inner, a - step * 0.5}, {outer, a - step * 0.22}, {outer, a + step * 0.22},
                            {inner, a + step * 0.5}};
        for (int j = 0; j < 4; j++) {
            double x = cx + pts[j][0] * std::cos(pts[j][1]);
            double y = cy + pts[j][0] * std::sin(pts[j][1]);
            if (i == 0 && j == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

// Draws on a 256 x 256 picture: a cog centred at (128, 104) with a calendar page over it, then the
// name lettering in two lines below.
void MakeFrameworkLogo(const std::string& path, const FontFile& bold) {
    Picture pic(256, 256);
    cairo_t* cr = pic.cr();
    const double cx = 128;
    const double cy = 104;
    // Cog
    CogPath(cr, cx, cy, 92, 76, 14);
    SetColour(cr, Hex(0x14303a));
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* steel = cairo_pattern_create_linear(cx - 90, cy - 90, cx + 90, cy + 90);
    AddStop(steel, 0, Hex(0x8ee6e0));
    AddStop(steel, 0.5, Hex(0x2aa6a8));
    AddStop(steel, 1, Hex(0x17606c));
    cairo_set_source(cr, steel);
    cairo_fill(cr);
    cairo_pattern_destroy(steel);
    // Calendar page inside
    RoundedRectPath(cr, cx - 50, cy - 44, 100, 88, 10);
    SetColour(cr, Hex(0x14303a));
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.98, 0.97, 0.93);
    cairo_fill(cr);
    // The header is a rounded rectangle 24 tall, plus a plain rectangle over its lower 10 units.
    // This squares off the header's bottom corners while keeping the top ones round.
    RoundedRectPath(cr, cx - 50, cy - 44, 100, 24, 10);
    cairo_rectangle(cr, cx - 50, cy - 30, 100, 10);
    SetColour(cr, Hex(0xff7a3a));
    cairo_fill(cr);
    for (int i = 0; i < 2; i++) {
        // Two binding rings at x = cx - 28 and cx + 22, reaching 10 above the page's top edge.
        RoundedRectPath(cr, cx - 28 + i * 50, cy - 54, 7, 18, 3.5);
        SetColour(cr, Hex(0x14303a));
        cairo_fill(cr);
    }
    // A week of days: seven squares, one ticked
    for (int i = 0; i < 7; i++) {
        // Four squares on the first row and three on the second, 22 apart across and 24 down. The
        // seventh, at column 2 of row 1, is drawn yellow.
        double x = cx - 42 + (i % 4) * 22;
        double y = cy - 12 + (i / 4) * 24;
        RoundedRectPath(cr, x, y, 16, 16, 3);
        SetColour(cr, i == 6 ? Hex(0xffc21e) : Hex(0xc9e6e4));
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx + 24, cy + 20);
    cairo_line_to(cr, cx + 29, cy + 26);
    cairo_line_to(cr, cx + 38, cy + 13);
    SetColour(cr, Hex(0x14303a));
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // Name
    bold.Use(cr, 40);
    // Each word is centred on cx by its measured width. It is stroked in the dark colour, and then
    // the fill covers the inner half of that stroke.
    double wd = TextWidth(cr, "WEEKCRAFT");
    cairo_new_path(cr);
    TextPath(cr, "WEEKCRAFT", cx - wd / 2, 234);
    SetColour(cr, Hex(0x14303a));
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    bold.Use(cr, 17);
    wd = TextWidth(cr, "ENGINE");
    cairo_new_path(cr);
    TextPath(cr, "ENGINE", cx - wd / 2, 252);
    SetColour(cr, Hex(0x14303a));
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
    SetColour(cr, Hex(0x8ee6e0));
    cairo_fill(cr);
    SavePng(pic, path);
}

// Draws on a 256 x 256 picture: a round badge holding a V and a star, with the wordmark centred
// below it.
void MakeSiteLogo(const std::string& path, const FontFile& display) {
    Picture pic(256, 256);
    cairo_t* cr = pic.cr();
    const double cx = 128;
    // Round badge with a stylised V of two rising arrows
    cairo_arc(cr, cx, 100, 84, 0, 2 * M_PI);
    SetColour(cr, Hex(0x2a1240));
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 16, 0, 184);
    AddStop(bg, 0, Hex(0x8a5cf0));
    AddStop(bg, 1, Hex(0x3c1c8a));
    cairo_set_source(cr, bg);
    cairo_fill(cr);
    cairo_pattern_destroy(bg);
    // One closed outline for the V, from the tops of its arms at y 52 down to its flat base at y
    // 150. It is stroked in the dark colour before the vertical fill.
    cairo_move_to(cr, cx - 52, 52);
    cairo_line_to(cr, cx - 24, 52);
    cairo_line_to(cr, cx, 116);
    cairo_line_to(cr, cx + 24, 52);
    cairo_line_to(cr, cx + 52, 52);
    cairo_line_to(cr, cx + 12, 150);
    cairo_line_to(cr, cx - 12, 150);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x2a1240));
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* v = cairo_pattern_create_linear(0, 52, 0, 150);
    AddStop(v, 0, Hex(0xffe070));
    AddStop(v, 1, Hex(0xff8a2a));
    cairo_set_source(cr, v);
    cairo_fill(cr);
    cairo_pattern_destroy(v);
    // A little star over the V
    StarPath(cr, cx, 44, 13, 5.5, 5, 0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // Wordmark
    display.Use(cr, 50);
    // The wordmark is centred by its width at baseline 240, and its gradient spans the 40 units
    // above the baseline.
    double wd = TextWidth(cr, "vantrel");
    cairo_new_path(cr);
    TextPath(cr, "vantrel", cx - wd / 2, 240);
    SetColour(cr, Hex(0x2a1240));
    cairo_set_line_width(cr, 8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* word = cairo_pattern_create_linear(0, 200, 0, 240);
    AddStop(word, 0, Hex(0xffffff));
    AddStop(word, 1, Hex(0xd8c8ff));
    cairo_set_source(cr, word);
    cairo_fill(cr);
    cairo_pattern_destroy(word);
    SavePng(pic, path);
}

}  // namespace

// Writes four pictures and appends one asset-sheet entry for each, in the order they should
// appear. The title and site logos use the display font, and the framework logo uses the bold
// font.
void MakePictures(const std::string& dataDir, const Fonts& fonts, std::vector<SheetEntry>& sheet) {
    MakeTitleLogo(dataDir + "/266/logo.png", *fonts.display);
    sheet.push_back({"266/logo.png - title logo", dataDir + "/266/logo.png", 0, 0, {}, 1.0});

    MakeBadges(dataDir + "/266/badges.png");
    // Badges get 64 x 64 cells labelled 0 to 15, matching MakeBadges' grid. Whole pictures get a 0
    // x 0 cell size and no labels.
    SheetEntry badges{"266/badges.png - badges (64 x 64 cells)", dataDir + "/266/badges.png", 64, 64, {}, 1.5};
    for (int i = 0; i < 16; i++) badges.cells.push_back({i, std::to_string(i)});
    sheet.push_back(badges);

    // The entry is built first because MakeIcons writes to its path and appends the cell labels
    // straight into its cells list.
    SheetEntry icons{"Common/icons.png - icons (16 x 16 cells)", dataDir + "/Common/icons.png", 16, 16, {}, 4};
    MakeIcons(icons.path, icons.cells);
    sheet.push_back(icons);

    MakeFrameworkLogo(dataDir + "/Common/logo.png", *fonts.bold);
    sheet.push_back({"Common/logo.png - framework logo", dataDir + "/Common/logo.png", 0, 0, {}, 1.0});
    MakeSiteLogo(dataDir + "/Common/Vantrel.png", *fonts.display);
    sheet.push_back({"Common/Vantrel.png - site logo", dataDir + "/Common/Vantrel.png", 0, 0, {}, 1.0});
}

}  // namespace gen
