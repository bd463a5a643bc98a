// The built-in font: every printable character has a shape of its own, the
// atlas holds exactly those shapes, and text drawn with it lands on screen.
#include "media/media_internal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Returns the glyph's bit rows, one byte per row with the leftmost pixel in the high bit (column x
// is tested with 0x80 >> x), and reports the shape's size through width and height.
const uint8_t* BuiltinFontBits(int code, int& width, int& height);

namespace {

// Copies only the glyph's height rows and ignores width, so two glyphs compare equal only when
// both their rows and their heights match.
std::vector<uint8_t> BitsOf(int code) {
    int width = 0;
    int height = 0;
    const uint8_t* rows = BuiltinFontBits(code, width, height);
    return std::vector<uint8_t>(rows, rows + height);
}

// An empty row list counts as blank too.
bool Blank(const std::vector<uint8_t>& bits) {
    for (uint8_t row : bits)
        if (row) return false;
    return true;
}

// Every test starts and ends on a reset headless media layer, so no atlas or display is left over
// from another test.
class BuiltinFontTest : public testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
    }
    void TearDown() override { ResetMedia(); }
};

TEST_F(BuiltinFontTest, PrintableCharactersHaveDistinctShapes) {
    // Maps each bit pattern to the first code that used it, so a repeated shape can name the code
    // it collides with.
    std::map<std::vector<uint8_t>, int> owner;
    // Printable ASCII, then Latin-1 letters that must not look like their base.
    std::vector<int> codes;
    for (int code = 33; code <= 126; code++) codes.push_back(code);
    for (int code : {161, 163, 191, 196, 199, 201, 209, 214, 220, 223, 228, 231, 233, 237, 241, 246, 252, 255})
        codes.push_back(code);
    for (int code : codes) {
        std::vector<uint8_t> bits = BitsOf(code);
        EXPECT_FALSE(Blank(bits)) << "code " << code;
        // emplace leaves the map unchanged on a duplicate key: fresh is false and it points at the
        // earlier owner.
        auto [it, fresh] = owner.emplace(bits, code);
        EXPECT_TRUE(fresh) << "code " << code << " looks like code " << it->second;
    }
}

TEST_F(BuiltinFontTest, GlyphsAdvanceEvenlyAndSpacesDrawNothing) {
    // Control codes, tab, space and the no-break space (160) have empty rows and zero width; zero
    // width also keeps them out of the atlas.
    for (int code : {0, 9, 31, 32, 160}) {
        EXPECT_TRUE(Blank(BitsOf(code))) << code;
        EXPECT_EQ(BuiltinGlyph(code).w, 0) << code;
    }
    // A character without a shape of its own shows the same box as its neighbours.
    EXPECT_EQ(BitsOf(127), BitsOf(128));
    EXPECT_FALSE(Blank(BitsOf(127)));
    // The font is monospaced: all 256 codes, blank ones included, advance as far as 'A'.
    for (int code = 0; code < 256; code++) EXPECT_EQ(BuiltinGlyph(code).advance, BuiltinGlyph('A').advance) << code;
    // -1 is the value a signed char 0xFF takes, and it must reach the very same entry as 255.
    EXPECT_EQ(&BuiltinGlyph(-1), &BuiltinGlyph(255));
    EXPECT_EQ(TextWidthOf("Hello"), 5 * static_cast<int>(BuiltinGlyph('H').advance));
    EXPECT_EQ(TextHeightOf(), BuiltinFontLineHeight());
    // The line height must leave room for the descender of 'g'.
    EXPECT_GE(BuiltinFontLineHeight(), BuiltinGlyph('g').h);
}

TEST_F(BuiltinFontTest, AtlasHoldsTheShapesInTheirCells) {
    int atlas = BuiltinFontAtlas();
    ASSERT_NE(atlas, 0);
    // A second call hands back the same atlas instead of building another.
    EXPECT_EQ(BuiltinFontAtlas(), atlas);
    TImage* image = ImageAt(atlas);
    ASSERT_NE(image, nullptr);
    for (int code = 0; code < 256; code++) {
        const TGlyph& g = BuiltinGlyph(code);
        if (g.w == 0) continue;
        ASSERT_LE(g.x + g.w, image->texWidth);
        ASSERT_LE(g.y + g.h, image->texHeight);
        std::vector<uint8_t> bits = BitsOf(code);
        for (int y = 0; y < g.h; y++) {
            for (int x = 0; x < g.w; x++) {
                // The atlas is row-major RGBA with 4 bytes per pixel; e.g. g.x=10, g.y=2,
                // texWidth=128, x=1, y=0 gives (2*128+11)*4 = 1068.
                const uint8_t* p = &image->rgba[(static_cast<size_t>(g.y + y) * static_cast<size_t>(image->texWidth) + static_cast<size_t>(g.x + x)) * 4];
                bool lit = bits[static_cast<size_t>(y)] & (0x80 >> x);
                // Lit pixels are opaque and unlit ones fully transparent, and lit ones must also
                // be pure white (channels summing to 765).
                ASSERT_EQ(p[3], lit ? 255 : 0) << "code " << code << " at " << x << "," << y;
                if (lit) {
                    ASSERT_EQ(p[0] + p[1] + p[2], 3 * 255);
                }
            }
        }
    }
}

// Closing the display must not leave a stale atlas handle: after reopening, the atlas still
// resolves to an image with pixels.
TEST_F(BuiltinFontTest, AtlasIsRebuiltAfterTheDisplayIsReopened) {
    ASSERT_TRUE(OpenDisplay(64, 32, 0, 0));
    ASSERT_NE(BuiltinFontAtlas(), 0);
    CloseDisplay();
    ASSERT_TRUE(OpenDisplay(64, 32, 0, 0));
    int atlas = BuiltinFontAtlas();
    ASSERT_NE(atlas, 0);
    ASSERT_NE(ImageAt(atlas), nullptr);
    EXPECT_GT(ImageAt(atlas)->rgba.size(), 0u);
}

TEST_F(BuiltinFontTest, DrawnTextShowsTheShapes) {
    ASSERT_TRUE(OpenDisplay(64, 32, 0, 0));
    SetClsColor(0, 0, 0);
    Cls();
    // Font 0 selects the built-in font.
    SetDrawFont(0);
    SetColor(255, 255, 255);
    const std::string text = "Ag";
    DrawTextAt(text, 3, 2);
    TPixmap screen = GrabPixmap(0, 0, 64, 32);
    ASSERT_EQ(screen.width, 64);
    int pen = 3;
    for (unsigned char code : text) {
        std::vector<uint8_t> bits = BitsOf(code);
        for (int y = 0; y < BuiltinGlyph(code).h; y++) {
            for (int x = 0; x < BuiltinGlyph(code).w; x++) {
                bool lit = bits[static_cast<size_t>(y)] & (0x80 >> x);
                // Only the red channel is checked; the screen is 64 pixels wide and the text
                // starts at (3,2), so the pixel sits at row 2+y, column pen+x.
                size_t at = (static_cast<size_t>(2 + y) * 64 + static_cast<size_t>(pen + x)) * 4;
                EXPECT_EQ(screen.pixels[at], lit ? 255 : 0) << "'" << code << "' at " << x << "," << y;
            }
        }
        // The pen moves by the advance, not the width, so the second glyph starts where the
        // drawing code puts it.
        pen += static_cast<int>(BuiltinGlyph(code).advance);
    }
}

}  // namespace
