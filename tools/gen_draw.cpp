// Drawing helpers of the asset generator: the random source, tiling noise,
// colours, cairo pictures written as PNG, shape paths and font faces.
#include "gen_common.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gen {

// ---------------------------------------------------------------------------
// Random numbers (splitmix64 seeding a xorshift64*)
// ---------------------------------------------------------------------------

Rng::Rng(uint64_t seed) {
    // One splitmix64 step spreads the seed, so that seeds 1 and 2 give unrelated states. The final
    // "| 1" makes the state odd and so never zero, because xorshift stays at zero forever once it
    // is zero.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state = (z ^ (z >> 31)) | 1;
}

// Three xorshifts advance the 64-bit state. The output is the high 32 bits of the state times a
// fixed odd multiplier.
uint32_t Rng::Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

// Dividing by 2^32 maps 0..4294967295 into [0, 1). The largest output gives 1 - 2^-32, never 1.
double Rng::Uniform() { return Next() / 4294967296.0; }
double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
// IntRange(1, 6) scales Uniform by 6 into 0..5.99, truncates that to 0..5 and shifts it to 1..6.
// Because Uniform stays below 1, hi can be reached but never passed when lo <= hi.
int Rng::IntRange(int lo, int hi) { return lo + static_cast<int>(Uniform() * (hi - lo + 1)); }

// Six uniforms sum to a mean of 3 with variance 6/12 = 0.5. Subtracting 3 and multiplying by about
// sqrt(2) gives mean 0 and variance 1, and results never pass about ±4.24.
double Rng::Gauss() {
    double sum = 0;
    for (int i = 0; i < 6; i++) sum += Uniform();
    return (sum - 3.0) * 1.41421356;
}

// Lattice coordinates and seed are mixed with wrapping 32-bit multiplies, and the low 24 bits
// become a value in [0, 1) in steps of 1/16777216. The same inputs always give the same value.
static double Hash01(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0;
}

double TileNoise(double x, double y, int period, uint32_t seed) {
    double fx = std::floor(x);
    double fy = std::floor(y);
    double tx = x - fx;
    double ty = y - fy;
    // The second modulo is what wraps negative cells: with period 4, -1 % 4 is -1, +4 gives 3, % 4
    // gives 3. Corners therefore repeat every period, so the noise tiles, and wrap(x0 + 1) turns
    // period - 1 into 0.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    int x0 = wrap(static_cast<int>(fx));
    int y0 = wrap(static_cast<int>(fy));
    int x1 = wrap(x0 + 1);
    int y1 = wrap(y0 + 1);
    // Smoothstep 3t² - 2t³ has zero slope at t = 0 and t = 1, so neighbouring cells join without
    // creases; t = 0.5 gives 0.5.
    double sx = tx * tx * (3 - 2 * tx);
    double sy = ty * ty * (3 - 2 * ty);
    // Corner hashes are blended along x on the top edge (a) and the bottom edge (b), then between
    // the two by sy, so the result stays in [0, 1).
    double a = Hash01(x0, y0, seed) + (Hash01(x1, y0, seed) - Hash01(x0, y0, seed)) * sx;
    double b = Hash01(x0, y1, seed) + (Hash01(x1, y1, seed) - Hash01(x0, y1, seed)) * sx;
    return a + (b - a) * sy;
}

double TileFractal(double x, double y, int period, int cells, int octaves, uint32_t seed) {
    // x, y are in pixels of a square of `period` pixels holding `cells` noise cells.
    double sum = 0;
    double weight = 1;
    double total = 0;
    int n = cells;
    for (int o = 0; o < octaves; o++) {
        // Octave o has n = cells * 2^o cells across the square. Scaling pixels by n/period and
        // using noise period n keeps every octave tiling on the same square. With period 256,
        // cells 4 and octaves 3, the scales are 4/256, 8/256 and 16/256 and the weights are 1, 0.5
        // and 0.25.
        double scale = static_cast<double>(n) / period;
        // Offsetting the seed by 101 per octave gives each octave its own lattice values.
        sum += weight * TileNoise(x * scale, y * scale, n, seed + o * 101u);
        total += weight;
        weight *= 0.5;
        n *= 2;
    }
    // Dividing by the summed weights (1.75 in the example) keeps the result within [0, 1).
    return sum / total;
}

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

Rgb Hex(uint32_t rgb) {
    // 0xFF8000 gives (1, 128/255 ≈ 0.502, 0).
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Shade(Rgb c, double factor) {
    // A factor of 0.5 halves each channel. A factor of 1.5 goes halfway to white, and any factor
    // of 2 or more gives white.
    if (factor <= 1) return {c.r * factor, c.g * factor, c.b * factor};
    return Mix(c, {1, 1, 1}, std::min(1.0, factor - 1));
}

void SetColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void AddStop(cairo_pattern_t* pattern, double offset, Rgb c, double alpha) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, alpha);
}

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

Picture::Picture(int width, int height) : w(width), h(height) {
    image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    context = cairo_create(image);
    cairo_set_antialias(context, CAIRO_ANTIALIAS_GOOD);
}

Picture::~Picture() {
    cairo_destroy(context);
    cairo_surface_destroy(image);
}

// Flushing makes cairo finish pending drawing before the raw bytes are read. Rows are stride bytes
// apart, which may exceed width * 4.
uint32_t* Picture::Row(int y) {
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(image));
}

bool SavePng(Picture& picture, const std::string& path) {
    for (int y = 0; y < picture.Height(); y++) {
        uint32_t* row = picture.Row(y);
        for (int x = 0; x < picture.Width(); x++) {
            uint32_t p = row[x];
            // The top byte is alpha. A pixel with some alpha and zero colour gets 1 ORed into each
            // channel, while fully transparent pixels stay untouched.
            if ((p >> 24) != 0 && (p & 0xFFFFFF) == 0) row[x] = p | 0x010101;
        }
    }
    // Marking the surface dirty tells cairo its pixels changed outside its own drawing calls.
    cairo_surface_mark_dirty(picture.surface());
    return cairo_surface_write_to_png(picture.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Nothing is clipped here: both regions must lie inside their pictures. Alpha is copied along with
// colour, with no blending.
void CopyRegion(Picture& from, int sx, int sy, int w, int h, Picture& to, int dx, int dy) {
    for (int y = 0; y < h; y++) {
        uint32_t* src = from.Row(sy + y);
        uint32_t* dst = to.Row(dy + y);
        std::memcpy(dst + dx, src + sx, sizeof(uint32_t) * w);
    }
    cairo_surface_mark_dirty(to.surface());
}

// ---------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // Save and restore undo the scale after the arc is added, so a later stroke width is not
    // stretched. The new sub-path prevents a line from any current point to the arc.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is clamped to half the shorter side: w = 10, h = 4, r = 5 gives r = 2, so the
    // ends become semicircles.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; i++) {
        // The 2 * points vertices, pi/points apart, alternate between the outer and inner radius.
        // A turn of 0 puts the first outer point straight up, because y grows downward.
        double a = turn - M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

static const cairo_user_data_key_t FACE_KEY{};
// Created by the first FontFile, shared by all of them, and freed only in FontsShutdown.
static FT_Library FreeTypeLibrary = nullptr;

static void ReleaseFtFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

FontFile::FontFile(const std::string& path) {
    // On failure face stays null, so Ok() is false and Use does nothing.
    if (!FreeTypeLibrary && FT_Init_FreeType(&FreeTypeLibrary) != 0) return;
    FT_Face ft = nullptr;
    if (FT_New_Face(FreeTypeLibrary, path.c_str(), 0, &ft) != 0) return;
    face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    // cairo keeps faces in its caches past our last use; it frees the FreeType
    // face itself when it finally lets go.
    if (cairo_font_face_set_user_data(face, &FACE_KEY, ft, ReleaseFtFace) != CAIRO_STATUS_SUCCESS) {
        // When the attachment fails, cairo will not free ft, so it is released here.
        cairo_font_face_destroy(face);
        face = nullptr;
        FT_Done_Face(ft);
    }
}

FontFile::~FontFile() {
    if (face) cairo_font_face_destroy(face);
}

void FontsShutdown() {
    // Empties cairo's caches, which releases the last faces, then FreeType.
    cairo_debug_reset_static_data();
    if (FreeTypeLibrary) FT_Done_FreeType(FreeTypeLibrary);
    // Resetting to null lets a later FontFile start FreeType again.
    FreeTypeLibrary = nullptr;
}

void FontFile::Use(cairo_t* cr, double size) const {
    if (!face) return;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    // With hinting and hinted metrics off, outlines and advances scale exactly with size instead
    // of snapping to pixels.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // cairo copies the options, so destroying them right after is fine.
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double TextPath(cairo_t* cr, const std::string& text, double x, double y) {
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    // The returned advance lets a caller place following text at x plus the result.
    return TextWidth(cr, text);
}

double TextWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

}  // namespace gen
