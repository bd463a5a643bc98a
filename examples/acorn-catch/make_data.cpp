// Acorn Catch's data generator: draws the game's pictures with cairo and
// synthesises its sounds into 16-bit WAV files, all into the game folder
// named on the command line. Run by the build; the same program always
// writes the same files.
//
// Usage: acorn-catch-data GAME_FOLDER
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

struct Colour {
    double r, g, b;
};

constexpr Colour BARK{0.45, 0.27, 0.12};
constexpr Colour FUR{0.78, 0.42, 0.16};
constexpr Colour FUR_LIGHT{0.96, 0.80, 0.58};
constexpr Colour SHELL{0.70, 0.44, 0.16};
constexpr Colour CAP{0.42, 0.28, 0.14};
constexpr Colour GOLD{1.00, 0.80, 0.10};
constexpr Colour GOLD_CAP{0.80, 0.56, 0.06};
constexpr Colour CONE{0.36, 0.22, 0.12};
constexpr Colour LEAF{0.24, 0.60, 0.20};
constexpr Colour GRASS{0.30, 0.66, 0.22};
constexpr Colour SOIL{0.40, 0.26, 0.14};

void Fill(cairo_t* cr, Colour c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// A filled shape with a dark outline.
void FillOutlined(cairo_t* cr, Colour c, double width = 3.0) {
    Fill(cr, c);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.12, 0.07, 0.03, 1.0);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
}

// An acorn in a 64 x 64 cell whose top-left is (x, y).
void DrawAcorn(cairo_t* cr, double x, double y, Colour shell, Colour cap) {
    Ellipse(cr, x + 32, y + 38, 17, 21);
    FillOutlined(cr, shell);
    // The shine on the nut.
    Ellipse(cr, x + 25, y + 40, 4, 8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    // The cap, cross-hatched, and its stalk.
    Ellipse(cr, x + 32, y + 22, 21, 11);
    FillOutlined(cr, cap);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_set_line_width(cr, 1.5);
    for (int i = -3; i <= 3; i++) {
        cairo_move_to(cr, x + 32 + i * 6 - 5, y + 14);
        cairo_line_to(cr, x + 32 + i * 6 + 5, y + 30);
        cairo_move_to(cr, x + 32 + i * 6 + 5, y + 14);
        cairo_line_to(cr, x + 32 + i * 6 - 5, y + 30);
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, x + 30, y + 4, 4, 9);
    FillOutlined(cr, cap, 2);
}

// A pine cone: rows of scales narrowing to the tip.
void DrawCone(cairo_t* cr, double x, double y) {
    for (int row = 0; row < 6; row++) {
        const double width = 22 - row * 3;
        const double rowY = y + 12 + row * 8;
        for (int k = -1; k <= 1; k++) {
            Ellipse(cr, x + 32 + k * width * 0.6, rowY, width * 0.45, 7);
            FillOutlined(cr, row % 2 == 0 ? CONE : Colour{0.46, 0.30, 0.16}, 2);
        }
    }
}

void DrawHeart(cairo_t* cr, double x, double y) {
    cairo_move_to(cr, x + 32, y + 54);
    cairo_curve_to(cr, x + 4, y + 34, x + 8, y + 8, x + 32, y + 22);
    cairo_curve_to(cr, x + 56, y + 8, x + 60, y + 34, x + 32, y + 54);
    FillOutlined(cr, Colour{0.90, 0.16, 0.20});
}

void DrawLeaf(cairo_t* cr, double x, double y) {
    cairo_move_to(cr, x + 6, y + 32);
    cairo_curve_to(cr, x + 20, y + 6, x + 44, y + 6, x + 58, y + 32);
    cairo_curve_to(cr, x + 44, y + 58, x + 20, y + 58, x + 6, y + 32);
    FillOutlined(cr, LEAF, 2);
    cairo_move_to(cr, x + 8, y + 32);
    cairo_line_to(cr, x + 56, y + 32);
    cairo_set_source_rgba(cr, 0.1, 0.3, 0.1, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void DrawGrass(cairo_t* cr, double x, double y) {
    cairo_rectangle(cr, x, y + 16, 64, 48);
    Fill(cr, SOIL);
    cairo_fill(cr);
    cairo_rectangle(cr, x, y + 8, 64, 14);
    Fill(cr, GRASS);
    cairo_fill(cr);
    for (int blade = 0; blade < 8; blade++) {
        cairo_move_to(cr, x + blade * 8, y + 10);
        cairo_line_to(cr, x + blade * 8 + 4, y);
        cairo_line_to(cr, x + blade * 8 + 8, y + 10);
    }
    Fill(cr, GRASS);
    cairo_fill(cr);
}

// The squirrel in a 128 x 128 cell, facing right (mirrored for left); hurt
// closes its eye and turns it grey.
void DrawSquirrel(cairo_t* cr, double x, double y, bool left, bool hurt) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    if (left) {
        cairo_translate(cr, 128, 0);
        cairo_scale(cr, -1, 1);
    }
    const Colour fur = hurt ? Colour{0.55, 0.50, 0.48} : FUR;
    // The tail curls up behind the body.
    cairo_move_to(cr, 44, 110);
    cairo_curve_to(cr, -6, 112, -8, 40, 20, 20);
    cairo_curve_to(cr, 40, 4, 60, 30, 40, 44);
    cairo_curve_to(cr, 28, 52, 30, 80, 52, 96);
    cairo_close_path(cr);
    FillOutlined(cr, fur);
    // Body, belly, head, ear, eye, nose, the paws held up for catching.
    Ellipse(cr, 70, 88, 28, 32);
    FillOutlined(cr, fur);
    Ellipse(cr, 78, 92, 14, 22);
    Fill(cr, FUR_LIGHT);
    cairo_fill(cr);
    Ellipse(cr, 86, 48, 24, 21);
    FillOutlined(cr, fur);
    cairo_move_to(cr, 76, 32);
    cairo_line_to(cr, 80, 12);
    cairo_line_to(cr, 90, 30);
    FillOutlined(cr, fur, 2);
    if (hurt) {
        cairo_move_to(cr, 88, 40);
        cairo_line_to(cr, 98, 48);
        cairo_move_to(cr, 98, 40);
        cairo_line_to(cr, 88, 48);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    } else {
        Ellipse(cr, 94, 44, 5, 6);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
        Ellipse(cr, 95.5, 42, 1.8, 1.8);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
    Ellipse(cr, 109, 52, 4, 3.5);
    cairo_set_source_rgb(cr, 0.15, 0.08, 0.05);
    cairo_fill(cr);
    for (int paw = 0; paw < 2; paw++) {
        Ellipse(cr, 96 + paw * 10, 72 - paw * 4, 7, 6);
        FillOutlined(cr, fur, 2);
    }
    cairo_restore(cr);
}

// A badge: a round medal of its own colour with a star.
void DrawBadge(cairo_t* cr, double x, double y, int n) {
    const double hue = n / 16.0 * 2 * PI;
    const Colour c{0.55 + 0.4 * std::cos(hue), 0.55 + 0.4 * std::cos(hue + 2.1), 0.55 + 0.4 * std::cos(hue + 4.2)};
    Ellipse(cr, x + 32, y + 32, 27, 27);
    FillOutlined(cr, c, 3);
    cairo_new_path(cr);
    for (int k = 0; k < 10; k++) {
        const double radius = k % 2 == 0 ? 17 : 7;
        const double angle = -PI / 2 + k * PI / 5;
        cairo_line_to(cr, x + 32 + radius * std::cos(angle), y + 32 + radius * std::sin(angle));
    }
    cairo_close_path(cr);
    FillOutlined(cr, Colour{1, 1, 1}, 1.5);
}

// The title's lettering: an acorn either side of the game's name.
void DrawLogo(cairo_t* cr, int width, int height) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 80);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "Acorn Catch", &extents);
    const double textX = (width - extents.width) / 2 - extents.x_bearing;
    const double textY = height / 2.0 - extents.height / 2 - extents.y_bearing;
    cairo_move_to(cr, textX, textY);
    cairo_text_path(cr, "Acorn Catch");
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, textY - extents.height, 0, textY);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 1.0, 0.86, 0.36);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.86, 0.46, 0.10);
    cairo_set_source(cr, gradient);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgb(cr, 0.24, 0.12, 0.04);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    DrawAcorn(cr, 4, height / 2.0 - 32, SHELL, CAP);
    DrawAcorn(cr, width - 68, height / 2.0 - 32, GOLD, GOLD_CAP);
}

bool SavePicture(const std::string& path, int width, int height, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    draw(cr);
    cairo_destroy(cr);
    const bool saved = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!saved) std::fprintf(stderr, "acorn-catch-data: cannot write %s\n", path.c_str());
    return saved;
}

// ---------------------------------------------------------------------------
// Sounds: mono 16-bit PCM at 22050 Hz, each a sum of short tones.
// ---------------------------------------------------------------------------

constexpr int RATE = 22050;

// One tone: a start time and length in seconds, a frequency that glides from
// `from` to `to` Hz, a wave (0 sine, 1 square, 2 noise) and a loudness.
struct Tone {
    double start, length, from, to;
    int wave;
    double loudness;
};

// A fixed noise source, so the files come out the same every time.
struct Noise {
    uint32_t state = 0x2545F491u;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }
};

std::vector<int16_t> Synthesise(const std::vector<Tone>& tones) {
    double end = 0;
    for (const Tone& t : tones) end = std::max(end, t.start + t.length);
    std::vector<double> mix(static_cast<size_t>(end * RATE) + 1, 0.0);
    Noise noise;
    for (const Tone& t : tones) {
        double phase = 0;
        const size_t first = static_cast<size_t>(t.start * RATE);
        const size_t count = static_cast<size_t>(t.length * RATE);
        for (size_t i = 0; i < count && first + i < mix.size(); i++) {
            const double along = static_cast<double>(i) / static_cast<double>(count);
            phase += 2 * PI * (t.from + (t.to - t.from) * along) / RATE;
            double wave = std::sin(phase);
            if (t.wave == 1) wave = wave >= 0 ? 0.6 : -0.6;
            if (t.wave == 2) wave = noise.Next() * 0.7;
            // A quick attack and an even fade keep the ends free of clicks.
            const double envelope = std::min(1.0, along * 40) * (1.0 - along);
            mix[first + i] += wave * envelope * t.loudness;
        }
    }
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); i++)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32000));
    return samples;
}

void PutWord(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool SaveSound(const std::string& path, const std::vector<Tone>& tones) {
    const std::vector<int16_t> samples = Synthesise(tones);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    PutWord(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutWord(out, 16, 4);        // format chunk size
    PutWord(out, 1, 2);         // PCM
    PutWord(out, 1, 2);         // mono
    PutWord(out, RATE, 4);      // sample rate
    PutWord(out, RATE * 2, 4);  // bytes a second
    PutWord(out, 2, 2);         // bytes a frame
    PutWord(out, 16, 2);        // bits a sample
    out += "data";
    PutWord(out, dataBytes, 4);
    for (int16_t s : samples) PutWord(out, static_cast<uint16_t>(s), 2);
    FILE* file = std::fopen(path.c_str(), "wb");
    bool saved = file != nullptr && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (file != nullptr && std::fclose(file) != 0) saved = false;
    if (!saved) std::fprintf(stderr, "acorn-catch-data: cannot write %s\n", path.c_str());
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: acorn-catch-data GAME_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = true;

    // sprites.png: 64 x 64 cells: acorn, golden acorn, pine cone, heart, leaf, grass.
    ok &= SavePicture(folder + "sprites.png", 384, 64, [](cairo_t* cr) {
        DrawAcorn(cr, 0, 0, SHELL, CAP);
        DrawAcorn(cr, 64, 0, GOLD, GOLD_CAP);
        DrawCone(cr, 128, 0);
        DrawHeart(cr, 192, 0);
        DrawLeaf(cr, 256, 0);
        DrawGrass(cr, 320, 0);
    });
    // squirrel.png: 128 x 128 cells: facing right, facing left, hurt.
    ok &= SavePicture(folder + "squirrel.png", 384, 128, [](cairo_t* cr) {
        DrawSquirrel(cr, 0, 0, false, false);
        DrawSquirrel(cr, 128, 0, true, false);
        DrawSquirrel(cr, 256, 0, false, true);
    });
    ok &= SavePicture(folder + "logo.png", 720, 140, [](cairo_t* cr) { DrawLogo(cr, 720, 140); });
    ok &= SavePicture(folder + "icon.png", 64, 64, [](cairo_t* cr) { DrawAcorn(cr, 0, 0, GOLD, GOLD_CAP); });
    ok &= SavePicture(folder + "badges.png", 256, 256, [](cairo_t* cr) {
        for (int n = 0; n < 16; n++) DrawBadge(cr, (n % 4) * 64, (n / 4) * 64, n);
    });

    // The effect slots the game plays (1-4) and the two the framework's title
    // screen plays: the menu click (98) and the online chime (99).
    ok &= SaveSound(folder + "001.wav", {{0, 0.09, 660, 990, 0, 0.7}, {0.05, 0.10, 990, 1320, 0, 0.5}});
    ok &= SaveSound(folder + "002.wav", {{0, 0.08, 784, 784, 1, 0.4}, {0.07, 0.08, 988, 988, 1, 0.4},
                                         {0.14, 0.08, 1175, 1175, 1, 0.4}, {0.21, 0.20, 1568, 1568, 1, 0.4}});
    ok &= SaveSound(folder + "003.wav", {{0, 0.30, 420, 110, 1, 0.5}, {0, 0.15, 0, 0, 2, 0.5}});
    ok &= SaveSound(folder + "004.wav", {{0, 0.25, 523, 523, 1, 0.4}, {0.25, 0.25, 440, 440, 1, 0.4},
                                         {0.50, 0.25, 349, 349, 1, 0.4}, {0.75, 0.60, 262, 196, 1, 0.4}});
    ok &= SaveSound(folder + "098.wav", {{0, 0.04, 1800, 1400, 0, 0.5}});
    ok &= SaveSound(folder + "099.wav", {{0, 0.15, 880, 880, 0, 0.5}, {0.12, 0.25, 1320, 1320, 0, 0.5}});
    return ok ? 0 : 1;
}
