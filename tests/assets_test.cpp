// The data tree the build generates: every picture, font, sound and song file
// the program loads is there and loads through the media layer; sheets have
// the cell layout their loaders cut; named cells are drawn and unused cells
// are empty; tiles meet without seams; sounds decode, have sensible lengths,
// are trimmed and never clip.
#include "media/media.h"
#include "shell/font_credits.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Data files are read from the tree the build names in SHREW_DATA_DIR.
std::string DataPath(const std::string& relative) { return std::string(SHREW_DATA_DIR) + "/" + relative; }

// No sample may peak above -1 dBFS.
const double PEAK_LIMIT = std::pow(10.0, -1.0 / 20);

// Every test gets headless media with a 640 x 480 display open, since images and fonts load only
// while a display is shown. Media is reset again afterwards.
class AssetsTest : public testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        ASSERT_TRUE(OpenDisplay(640, 480, 0, 60));
    }
    void TearDown() override { ResetMedia(); }
};

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

// A sheet of cells as the loaders cut it: left to right, top to bottom.
struct Sheet {
    TPixmap pixels;
    int cellW = 0;
    int cellH = 0;

    // Cells count row-major, with across = sheet width / cellW cells per row. For the 128-wide
    // icon sheet, across is 8, so cell 63 is column 7, row 7, and its (0, 0) is sheet pixel (112,
    // 112). The result points at that pixel's RGBA bytes.
    const uint8_t* At(int cell, int x, int y) const {
        int across = pixels.width / cellW;
        int px = (cell % across) * cellW + x;
        int py = (cell / across) * cellH + y;
        return &pixels.pixels[(static_cast<size_t>(py) * pixels.width + px) * 4];
    }
    // Pixels with alpha below 16 are not counted, so a faint fringe does not make a cell look
    // drawn.
    int Visible(int cell) const {
        int count = 0;
        for (int y = 0; y < cellH; y++)
            for (int x = 0; x < cellW; x++) count += At(cell, x, y)[3] >= 16 ? 1 : 0;
        return count;
    }
    // Unlike Visible, any nonzero alpha counts here; this is used to prove that unused cells are
    // wholly transparent.
    int AnyAlpha(int cell) const {
        int count = 0;
        for (int y = 0; y < cellH; y++)
            for (int x = 0; x < cellW; x++) count += At(cell, x, y)[3] != 0 ? 1 : 0;
        return count;
    }
};

// The sheet is decoded straight to a pixmap, apart from the image loader. Tests check width > 0
// before indexing into it.
Sheet LoadSheet(const std::string& relative, int cellW, int cellH) {
    return Sheet{LoadPixmap(DataPath(relative)), cellW, cellH};
}

struct SheetCase {
    const char* file;
    int cellW, cellH, cells;
    std::vector<int> named;
    // Named cells must show at least minVisible pixels; every other cell must be fully
    // transparent.
    int minVisible;  // pixels a named cell shows at least
};

// Named icons are 0, 3, 7-14, 18-23, 24-39 and 63 (the pointer). Every badge cell is named.
std::vector<SheetCase> SheetCases() {
    std::vector<int> icons = {0, 3, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 63};
    for (int i = 24; i <= 39; i++) icons.push_back(i);
    std::vector<int> badges;
    for (int i = 0; i < 16; i++) badges.push_back(i);
    return {
        {"266/gfx.png", 64, 64, 100,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 20, 21, 30, 31, 32, 33, 34, 35, 36, 40, 41, 42, 43, 44},
         150},
        {"266/badges.png", 64, 64, 16, badges, 1500},
        {"Common/icons.png", 16, 16, 64, icons, 12},
    };
}

TEST_F(AssetsTest, SheetsLoadWithTheirCellsAndDrawOnlyTheNamedOnes) {
    for (const SheetCase& c : SheetCases()) {
        SCOPED_TRACE(c.file);
        // Loading through the media layer checks frame count and cell size as the program sees
        // them. The raw pixmap then checks what is drawn in each cell.
        int image = LoadAnimImageFile(DataPath(c.file), c.cellW, c.cellH, 0, c.cells, IMAGE_MASKED | IMAGE_FILTERED);
        ASSERT_NE(image, 0);
        EXPECT_EQ(ImageFrames(image), c.cells);
        EXPECT_EQ(ImageWidth(image), c.cellW);
        EXPECT_EQ(ImageHeight(image), c.cellH);

        Sheet sheet = LoadSheet(c.file, c.cellW, c.cellH);
        ASSERT_GT(sheet.pixels.width, 0);
        // Integer division drops partial cells, so the picture must hold exactly the declared
        // number of whole cells. For example, a 640 x 640 gfx sheet gives 10 x 10 = 100.
        EXPECT_EQ((sheet.pixels.width / c.cellW) * (sheet.pixels.height / c.cellH), c.cells);
        std::set<int> named(c.named.begin(), c.named.end());
        for (int cell = 0; cell < c.cells; cell++) {
            if (named.count(cell))
                EXPECT_GE(sheet.Visible(cell), c.minVisible) << "named cell " << cell << " is (nearly) empty";
            else
                EXPECT_EQ(sheet.AnyAlpha(cell), 0) << "unused cell " << cell << " has pixels";
        }
    }
}

struct PictureCase {
    const char* file;
    int minW, maxW, minH, maxH;
};

TEST_F(AssetsTest, SinglePicturesLoadAtTheirSizesOnTransparentGround) {
    const PictureCase cases[] = {
        {"266/logo.png", 600, 800, 300, 400},
        {"Common/logo.png", 200, 320, 200, 320},
        {"Common/Vantrel.png", 200, 320, 200, 320},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.file);
        int image = LoadImageFile(DataPath(c.file), IMAGE_MASKED | IMAGE_FILTERED);
        ASSERT_NE(image, 0);
        EXPECT_GE(ImageWidth(image), c.minW);
        EXPECT_LE(ImageWidth(image), c.maxW);
        EXPECT_GE(ImageHeight(image), c.minH);
        EXPECT_LE(ImageHeight(image), c.maxH);
        // The whole picture is treated as one cell, so At(0, x, y) addresses any pixel.
        Sheet whole = LoadSheet(c.file, ImageWidth(image), ImageHeight(image));
        ASSERT_GT(whole.pixels.width, 0);
        // Drawn centred with a transparent background: the corners are clear,
        // the middle third holds a good share of the picture.
        EXPECT_EQ(whole.At(0, 0, 0)[3], 0);
        EXPECT_EQ(whole.At(0, whole.cellW - 1, whole.cellH - 1)[3], 0);
        // More than a fifth of the area must be visible. A 700 x 350 logo, for example, needs over
        // 49,000 pixels.
        EXPECT_GT(whole.Visible(0), whole.cellW * whole.cellH / 5);
    }
}

TEST_F(AssetsTest, NoVisiblePixelIsTheMaskColour) {
    // Sheets are loaded masked with black as the mask colour: a pure black
    // pixel in the art would turn into a hole.
    const char* files[] = {"266/gfx.png", "266/badges.png", "266/logo.png", "Common/icons.png", "Common/logo.png",
                           "Common/Vantrel.png"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        TPixmap p = LoadPixmap(DataPath(file));
        ASSERT_GT(p.width, 0);
        int black = 0;
        // The step is four bytes per pixel. A black pixel counts only where its alpha is nonzero,
        // since fully transparent black is never seen.
        for (size_t i = 0; i < p.pixels.size(); i += 4)
            if (p.pixels[i + 3] != 0 && p.pixels[i] == 0 && p.pixels[i + 1] == 0 && p.pixels[i + 2] == 0) black++;
        EXPECT_EQ(black, 0);
    }
}

// Mean difference of the RGBA values of two lines of pixels.
double LineDifference(const std::vector<const uint8_t*>& a, const std::vector<const uint8_t*>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); i++)
        for (int k = 0; k < 4; k++) sum += std::abs(static_cast<int>(a[i][k]) - static_cast<int>(b[i][k]));
    return sum / (a.size() * 4);
}

std::vector<const uint8_t*> Column(const Sheet& s, int cell, int x) {
    std::vector<const uint8_t*> line;
    for (int y = 0; y < s.cellH; y++) line.push_back(s.At(cell, x, y));
    return line;
}

std::vector<const uint8_t*> Row(const Sheet& s, int cell, int y) {
    std::vector<const uint8_t*> line;
    for (int x = 0; x < s.cellW; x++) line.push_back(s.At(cell, x, y));
    return line;
}

struct Seam {
    int first, second;  // second lies right of (sideways) or below (stacked) first
    bool stacked;
};

TEST_F(AssetsTest, TilesMeetWithoutSeams) {
    Sheet gfx = LoadSheet("266/gfx.png", 64, 64);
    ASSERT_EQ(gfx.pixels.width, 640);
    // Ground and earth alternate by tile parity; earth rows alternate 20/21
    // and 10/11 under the ground; the pillar stacks 33 over 34 over 35 over 36.
    const Seam seams[] = {{14, 15, false}, {15, 14, false}, {20, 21, false}, {21, 20, false}, {10, 11, false},
                          {11, 10, false}, {14, 20, true},  {15, 21, true},  {20, 10, true},  {21, 11, true},
                          {10, 20, true},  {11, 21, true},  {33, 34, true},  {34, 35, true},  {35, 36, true}};
    for (const Seam& s : seams) {
        SCOPED_TRACE(std::to_string(s.first) + (s.stacked ? " over " : " beside ") + std::to_string(s.second));
        // Compares the first tile's last column (or row) with the second tile's first column (or
        // row), which is where they touch on screen.
        double across = s.stacked ? LineDifference(Row(gfx, s.first, 63), Row(gfx, s.second, 0))
                                  : LineDifference(Column(gfx, s.first, 63), Column(gfx, s.second, 0));
        // How much neighbouring lines differ inside the two tiles: a seam
        // may not stand out from that.
        double inside = 0;
        int lines = 0;
        for (int cell : {s.first, s.second})
            for (int i = 0; i < 63; i++, lines++)
                inside += s.stacked ? LineDifference(Row(gfx, cell, i), Row(gfx, cell, i + 1))
                                    : LineDifference(Column(gfx, cell, i), Column(gfx, cell, i + 1));
        inside /= lines;
        // A seam may be up to 2.5 times the inside average plus 1. For example, an inside value of
        // 4 allows up to 11.
        EXPECT_LE(across, inside * 2.5 + 1.0) << "inside " << inside;
    }
    // Earth is solid; the ground is solid below its grass.
    for (int cell : {10, 11, 20, 21})
        EXPECT_EQ(gfx.Visible(cell), 64 * 64) << "earth cell " << cell;
    // The ground must be fully opaque (alpha 255) from row 24 down. This is stricter than the
    // alpha >= 16 test used for earth.
    for (int cell : {14, 15})
        for (int y = 24; y < 64; y++)
            for (int x = 0; x < 64; x++) ASSERT_EQ(gfx.At(cell, x, y)[3], 255) << "ground " << cell;
}

TEST_F(AssetsTest, RunnerFramesStandOnTheGroundAndMove) {
    Sheet gfx = LoadSheet("266/gfx.png", 64, 64);
    ASSERT_EQ(gfx.pixels.width, 640);
    // Scans upward from the bottom row for the first pixel with alpha >= 128, and returns -1 if
    // the cell is empty.
    auto lowestRow = [&](int cell) {
        for (int y = 63; y >= 0; y--)
            for (int x = 0; x < 64; x++)
                if (gfx.At(cell, x, y)[3] >= 128) return y;
        return -1;
    };
    // The runner's cell bottom is the ground line: standing feet reach it.
    EXPECT_GE(lowestRow(0), 59);
    // Consecutive frames of the run cycle and of the bonus spin differ.
    auto frameDifference = [&](int a, int b) {
        double d = 0;
        for (int y = 0; y < 64; y++) d += LineDifference(Row(gfx, a, y), Row(gfx, b, y));
        return d / 64;
    };
    // cell % 7 + 1 maps 7 back to 1, so the run cycle is checked as a loop: 1-2, 2-3, ..., 6-7 and
    // 7-1.
    for (int cell = 1; cell <= 7; cell++) EXPECT_GT(frameDifference(cell, cell % 7 + 1), 1.0) << "run frame " << cell;
    EXPECT_GT(frameDifference(42, 43), 1.0);
    EXPECT_GT(frameDifference(43, 44), 1.0);
    // The air frame spins about the cell centre, so it must sit round it.
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            double a = gfx.At(8, x, y)[3];
            sx += a * x;
            sy += a * y;
            n += a;
        }
    ASSERT_GT(n, 0);
    EXPECT_NEAR(sx / n, 31.5, 5);
    EXPECT_NEAR(sy / n, 31.5, 5);
}

TEST_F(AssetsTest, PointerTipIsTheIconsTopLeftCorner) {
    Sheet icons = LoadSheet("Common/icons.png", 16, 16);
    ASSERT_EQ(icons.pixels.width, 128);
    // Cell 63 must be opaque at (0, 0) and (1, 1) but clear at its top-right and bottom-left
    // corners.
    EXPECT_GT(icons.At(63, 0, 0)[3], 100);
    EXPECT_GT(icons.At(63, 1, 1)[3], 100);
    EXPECT_EQ(icons.At(63, 15, 0)[3], 0);
    EXPECT_EQ(icons.At(63, 0, 15)[3], 0);
}

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

TEST_F(AssetsTest, FontsLoadAndCarryTheirLicences) {
    const char* fonts[] = {"SVBasicManual", "November", "Blue Highway", "Acknowledge TT BRK"};
    for (const char* name : fonts) {
        SCOPED_TRACE(name);
        int font = LoadFont(DataPath(std::string("Common/") + name + ".ttf"), 24, 4);
        ASSERT_NE(font, 0);
        SetDrawFont(font);
        EXPECT_GT(TextWidthOf("Nimble Shrew"), TextWidthOf("Shrew"));
        EXPECT_GT(TextWidthOf("shrew"), 0) << "lower case is missing";
        std::ifstream licence(DataPath(std::string("Common/") + name + " - licence.txt"));
        std::string text((std::istreambuf_iterator<char>(licence)), std::istreambuf_iterator<char>());
        // "icense" matches both "License" and "license".
        EXPECT_NE(text.find("icense"), std::string::npos);
    }
}

// The family name a TrueType or OpenType file gives itself (the typographic
// family when it has one, else the plain family), from its name table.
std::string FontFamily(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return at + 2 <= d.size() ? static_cast<uint32_t>(d[at] << 8 | d[at + 1]) : 0u; };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    size_t tables = u16(4);
    for (size_t t = 0; t < tables; t++) {
        size_t record = 12 + t * 16;
        if (record + 16 > d.size() || std::string(d.begin() + record, d.begin() + record + 4) != "name") continue;
        size_t base = u32(record + 8);
        size_t count = u16(base + 2);
        size_t strings = base + u16(base + 4);
        std::string names[17];
        for (size_t i = 0; i < count; i++) {
            size_t r = base + 6 + i * 12;
            uint32_t platform = u16(r), id = u16(r + 6), length = u16(r + 8), offset = u16(r + 10);
            if (platform != 3 || (id != 1 && id != 16) || strings + offset + length > d.size()) continue;
            std::string text;
            for (size_t k = 0; k + 1 < length; k += 2) text += static_cast<char>(d[strings + offset + k + 1]);
            // When several records share an ID, the last one read wins.
            names[id] = text;
        }
        return names[16].empty() ? names[1] : names[16];
    }
    return "";
}

TEST_F(AssetsTest, AboutCreditsNameTheFontsShipped) {
    const char* files[4] = {"SVBasicManual", "November", "Blue Highway", "Acknowledge TT BRK"};
    for (int i = 0; i < 4; i++) {
        // The first four credit lines must follow the same font order as files[].
        std::string credit = FONT_CREDIT_LINES[static_cast<size_t>(i)];
        SCOPED_TRACE(credit);
        ASSERT_EQ(credit.rfind("Font : ", 0), 0u);
        size_t by = credit.find(" by ");
        ASSERT_NE(by, std::string::npos);
        EXPECT_GT(credit.size(), by + 4) << "no designer";
        // "Font : " is 7 characters, so the name runs from there up to " by ". The family only has
        // to start with that name: a family of "X Regular" still matches a credit of "X".
        std::string name = credit.substr(7, by - 7);
        std::string family = FontFamily(DataPath(std::string("Common/") + files[i] + ".ttf"));
        EXPECT_EQ(family.rfind(name, 0), 0u) << files[i] << ".ttf is " << family;
    }
}

// ---------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------

struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, -1..1
    // Frames divided by rate. For example, 88,200 mono samples at 44,100 give 2.0 s. With no
    // channels the result is 0.
    double Seconds() const { return channels ? static_cast<double>(samples.size()) / channels / rate : 0; }
    double Peak() const {
        double peak = 0;
        for (float v : samples) peak = std::max(peak, static_cast<double>(std::abs(v)));
        return peak;
    }
    // Seconds become frame counts first and are then multiplied by channels, so the window starts
    // on a frame boundary. from is clamped at 0 and to at the end. For example, 0 to 0.005 s at
    // 44,100 mono covers samples 0-219.
    double PeakIn(double from, double to) const {
        size_t a = static_cast<size_t>(std::max(0.0, from) * rate) * channels;
        size_t b = std::min(samples.size(), static_cast<size_t>(to * rate) * channels);
        double peak = 0;
        for (size_t i = a; i < b; i++) peak = std::max(peak, static_cast<double>(std::abs(samples[i])));
        return peak;
    }
};

// 16-bit PCM WAV, read directly; empty on anything else.
Pcm ReadWav(const std::string& path) {
    Pcm pcm;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(data[at] | data[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (data.size() < 12 || std::string(data.begin(), data.begin() + 4) != "RIFF" ||
        std::string(data.begin() + 8, data.begin() + 12) != "WAVE")
        return pcm;
    int bits = 0;
    int format = 0;
    for (size_t at = 12; at + 8 <= data.size();) {
        std::string id(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + 4));
        size_t size = u32(at + 4);
        // A chunk that claims more bytes than remain ends the walk. Samples read up to that point
        // are kept.
        if (at + 8 + size > data.size()) break;
        if (id == "fmt " && size >= 16) {
            format = static_cast<int>(u16(at + 8));
            pcm.channels = static_cast<int>(u16(at + 10));
            pcm.rate = static_cast<int>(u32(at + 12));
            bits = static_cast<int>(u16(at + 22));
        }
        if (id == "data" && format == 1 && bits == 16) {
            for (size_t i = 0; i + 1 < size; i += 2)
                pcm.samples.push_back(static_cast<int16_t>(u16(at + 8 + i)) / 32768.0f);
        }
        // Chunks of odd size are followed by one pad byte.
        at += 8 + size + (size & 1);
    }
    if (format != 1 || bits != 16) pcm = Pcm{};
    return pcm;
}

// Decodes with libvorbisfile. ov_read_float returns one array per channel, which this loop
// interleaves. A return of 0 ends the stream. A negative return means a decode error and empties
// the result.
Pcm ReadOgg(const std::string& path) {
    Pcm pcm;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return pcm;
    // -1 asks for the info of the current bitstream.
    vorbis_info* info = ov_info(&file, -1);
    pcm.rate = static_cast<int>(info->rate);
    pcm.channels = info->channels;
    float** channels = nullptr;
    int section = 0;
    long n = 0;
    while ((n = ov_read_float(&file, &channels, 4096, &section)) > 0)
        for (long i = 0; i < n; i++)
            for (int c = 0; c < pcm.channels; c++) pcm.samples.push_back(channels[c][i]);
    ov_clear(&file);
    if (n < 0) pcm = Pcm{};
    return pcm;
}

struct SoundCase {
    std::string file;
    double minSeconds, maxSeconds;
};

// Game effects at 44.1 kHz mono, the drum kits d1 and d2 numbered 1-8, and three variants each of
// bass, lead and accompaniment.
std::vector<SoundCase> EffectCases() {
    std::vector<SoundCase> cases = {{"266/001.wav", 0.15, 1.0}, {"266/002.wav", 0.4, 1.5}, {"266/003.wav", 0.15, 1.0},
                                    {"266/098.wav", 0.04, 0.3}, {"266/099.wav", 0.03, 0.3}};
    for (int n = 1; n <= 8; n++) {
        cases.push_back({"266/music/d1-" + std::to_string(n) + ".wav", 0.02, 2.0});
        cases.push_back({"266/music/d2-" + std::to_string(n) + ".wav", 0.02, 2.0});
    }
    for (const char* kind : {"bass", "lead", "accompany"})
        for (int n = 1; n <= 3; n++) cases.push_back({"266/music/" + std::string(kind) + std::to_string(n) + ".wav", 0.1, 2.0});
    return cases;
}

// Each effect must load through the media layer, be mono at 44,100 Hz, and fall within its length
// range. Its peak must lie between 0.05 and the -1 dBFS limit.
TEST_F(AssetsTest, EffectsAndSamplesAreTrimmedAndNeverClip) {
    for (const SoundCase& c : EffectCases()) {
        SCOPED_TRACE(c.file);
        EXPECT_NE(LoadSoundFile(DataPath(c.file), 0), 0);
        Pcm pcm = ReadWav(DataPath(c.file));
        ASSERT_EQ(pcm.channels, 1);
        EXPECT_EQ(pcm.rate, 44100);
        EXPECT_GE(pcm.Seconds(), c.minSeconds);
        EXPECT_LE(pcm.Seconds(), c.maxSeconds);
        EXPECT_LE(pcm.Peak(), PEAK_LIMIT);
        EXPECT_GT(pcm.Peak(), 0.05) << "barely audible";
        // Trimmed: sound starts within the first 5 ms and is still there in
        // the last 20 ms; faded: the very first and last samples are quiet.
        EXPECT_GT(pcm.PeakIn(0, 0.005), 0.003);
        EXPECT_GT(pcm.PeakIn(pcm.Seconds() - 0.02, pcm.Seconds()), 0.00005);
        EXPECT_LT(std::abs(pcm.samples.front()), 0.01);
        EXPECT_LT(std::abs(pcm.samples.back()), 0.01);
    }
}

// The jingle runs 1-2 s and the tune 2-5 minutes. Both must stay under the peak limit and start
// within 50 ms.
TEST_F(AssetsTest, JingleAndTuneDecodeWithTheirLengthsAndNeverClip) {
    const SoundCase cases[] = {{"Common/open.ogg", 1.0, 2.0}, {"266/mewzik.ogg", 120.0, 300.0}};
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_NE(LoadSoundFile(DataPath(c.file), 0), 0);
        Pcm pcm = ReadOgg(DataPath(c.file));
        ASSERT_GT(pcm.channels, 0);
        EXPECT_EQ(pcm.rate, 44100);
        EXPECT_GE(pcm.Seconds(), c.minSeconds);
        EXPECT_LE(pcm.Seconds(), c.maxSeconds);
        EXPECT_LE(pcm.Peak(), PEAK_LIMIT);
        EXPECT_GT(pcm.PeakIn(0, 0.05), 0.01) << "starts late";
    }
}

TEST_F(AssetsTest, TunePlaysWithoutGapsUntilItsLastChord) {
    Pcm tune = ReadOgg(DataPath("266/mewzik.ogg"));
    ASSERT_GT(tune.Seconds(), 10.0);
    // Every second until the final chord fades has music in it.
    for (double t = 0; t + 1 < tune.Seconds() - 1.5; t += 1.0)
        EXPECT_GT(tune.PeakIn(t, t + 1), 0.05) << "near silence at " << t << " s";
}

// ---------------------------------------------------------------------------
// The sequencer's song file and samples
// ---------------------------------------------------------------------------

TEST_F(AssetsTest, SongFileHoldsEveryGroupWithPlayablePatterns) {
    // Only these characters count as notes in a pattern.
    const std::string notes = "zsxdcvgbhnjmq2w3er5t6y7ui9o0p[=]";
    std::ifstream in(DataPath("266/music/meadow.ini"));
    ASSERT_TRUE(in.good());
    std::string line;
    std::string group;
    std::map<std::string, int> patterns;
    // Lines in brackets open a group. Lines starting with a quote are patterns with their quotes
    // stripped. Anything else is skipped once trailing CR and spaces are gone.
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        if (line[0] != '"') continue;
        std::string p;
        for (char ch : line)
            if (ch != '"') p += ch;
        SCOPED_TRACE(group + " " + p);
        ASSERT_FALSE(p.empty());
        patterns[group]++;
        for (char ch : p) {
            // Drum steps are a space or a kit number from 1 to 8. Chord patterns must be notes
            // throughout, with no space. The other groups allow a note or a space.
            if (group == "[Drums]")
                EXPECT_TRUE(ch == ' ' || (ch >= '1' && ch <= '8'));
            else if (group == "[Chords]")
                EXPECT_NE(notes.find(ch), std::string::npos);
            else
                EXPECT_TRUE(ch == ' ' || notes.find(ch) != std::string::npos);
        }
    }
    // operator[] inserts 0 for a group never seen, so a missing group fails the check instead of
    // throwing.
    for (const char* g : {"[Drums]", "[Chords]", "[Bass]", "[Melody]", "[Accompany]"})
        EXPECT_GE(patterns[g], 1) << g;
    // The sequencer loads kits 1..8 and numbered instrument variants from 1.
    for (const char* first : {"music/d1-1.wav", "music/d2-1.wav", "music/bass1.wav", "music/lead1.wav",
                              "music/accompany1.wav"})
        EXPECT_EQ(PathKind(DataPath(std::string("266/") + first)), 1) << first;
}

}  // namespace
