// Shared helpers of the asset generator: a fixed-seed random source, cairo
// pictures with PNG output, font faces loaded from files, and the list of
// pictures that the asset sheet shows. Everything here is deterministic: the
// same sources always give byte-identical files.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gen {

// ---------------------------------------------------------------------------
// Random numbers: our own generator, so that output never depends on the
// standard library's distributions.
// ---------------------------------------------------------------------------

class Rng {
public:
    explicit Rng(uint64_t seed);
    uint32_t Next();
    double Uniform();                      // [0, 1)
    double Range(double lo, double hi);    // [lo, hi)
    int IntRange(int lo, int hi);          // lo..hi inclusive
    double Gauss();                        // roughly normal, mean 0, deviation 1

private:
    uint64_t state = 0;
};

// Smooth value noise that repeats every `period` units on both axes.
double TileNoise(double x, double y, int period, uint32_t seed);
// Several octaves of TileNoise (each octave halves the cell); result about 0..1.
double TileFractal(double x, double y, int period, int cells, int octaves, uint32_t seed);

// ---------------------------------------------------------------------------
// Colours and pictures
// ---------------------------------------------------------------------------

struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb Hex(uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Shade(Rgb c, double factor);  // factor < 1 darkens, > 1 lightens towards white
void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void AddStop(cairo_pattern_t* pattern, double offset, Rgb c, double alpha = 1.0);

// A cairo ARGB surface with its context; frees both when it goes.
class Picture {
public:
    Picture(int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    cairo_t* cr() const { return context; }
    cairo_surface_t* surface() const { return image; }
    int Width() const { return w; }
    int Height() const { return h; }
    // Premultiplied ARGB pixel as stored by cairo (native-endian word).
    uint32_t* Row(int y);

private:
    cairo_surface_t* image = nullptr;
    cairo_t* context = nullptr;
    int w = 0;
    int h = 0;
};

// Writes the picture as RGBA PNG. Pixels that would read back as pure black
// are lifted to (1, 1, 1): the game loads its sheets with black as the mask
// colour, and a black outline pixel would otherwise vanish.
bool SavePng(Picture& picture, const std::string& path);

// Copies a region of one picture into another at (dx, dy), replacing pixels.
void CopyRegion(Picture& from, int sx, int sy, int w, int h, Picture& to, int dx, int dy);

// Shapes
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn);

// ---------------------------------------------------------------------------
// Fonts: TrueType or OpenType files opened through FreeType for cairo.
// ---------------------------------------------------------------------------

class FontFile {
public:
    explicit FontFile(const std::string& path);
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    bool Ok() const { return face != nullptr; }
    // Selects the face at a pixel size on the context.
    void Use(cairo_t* cr, double size) const;

private:
    cairo_font_face_t* face = nullptr;
};
// Call once at the very end, when no picture or font is left.
void FontsShutdown();

// Adds text as a path with its baseline start at (x, y); returns its advance.
double TextPath(cairo_t* cr, const std::string& text, double x, double y);
double TextWidth(cairo_t* cr, const std::string& text);

// ---------------------------------------------------------------------------
// What the generator made, for the asset sheet.
// ---------------------------------------------------------------------------

struct SheetEntry {
    std::string title;        // heading of the group
    std::string path;         // PNG written
    int cellW = 0, cellH = 0; // 0 for a single picture
    std::vector<std::pair<int, std::string>> cells;  // used cells and their labels
    double scale = 1.0;       // enlargement on the sheet
};

struct Fonts {
    std::unique_ptr<FontFile> display;  // heavy display face (logo lettering)
    std::unique_ptr<FontFile> label;    // plain face (sheet labels, icon text)
    std::unique_ptr<FontFile> bold;     // condensed bold face
};

// The generators. Each writes its files under the data folder and reports
// what the sheet should show.
void MakeGameSprites(const std::string& dataDir, std::vector<SheetEntry>& sheet);
void MakePictures(const std::string& dataDir, const Fonts& fonts, std::vector<SheetEntry>& sheet);
bool MakeAssetSheet(const std::vector<SheetEntry>& sheet, const Fonts& fonts, const std::string& path);
bool MakeSoundEffects(const std::string& dataDir);
// The samples, the pattern song and the jingle.
bool MakeMusic(const std::string& dataDir);
// The program's icon at every desktop size under iconDir/hicolor/, and the
// window icon 266/icon.png.
bool MakeIcons(const std::string& dataDir, const std::string& iconDir);
// The game tune: the sequencer's render of the pattern song (a 16-bit stereo
// WAV from shrew-song), brought to its loudness and encoded as Ogg Vorbis.
// Fails when the render clipped.
bool MakeTune(const std::string& renderPath, const std::string& oggPath);

// Shrew poses, drawn into a 64 x 64 cell whose top-left is the current origin.
enum class ShrewEye { Open, Closed, Crossed };
struct ShrewPose {
    double phase = -1;        // run-cycle phase 0..1, or < 0 for standing
    ShrewEye eye = ShrewEye::Open;
};
void DrawShrew(cairo_t* cr, const ShrewPose& pose);
void DrawShrewBall(cairo_t* cr);
void DrawShrewDazed(cairo_t* cr);

}  // namespace gen
