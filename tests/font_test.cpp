// Image fonts from TrueType files and the built-in font.
#include "media/media.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A fixed system font file; the tests that load it fail at their first assertion if it is not
// installed.
const char* const TEST_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontTest : public testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        // Drawing and GrabPixmap need an open display; its 200 pixel width is the row stride used
        // when scanning pixels below.
        ASSERT_TRUE(OpenDisplay(200, 100, 0, 60));
    }
    void TearDown() override { ResetMedia(); }
};

TEST_F(FontTest, WidthsTruncateAfterEveryGlyph) {
    int font = LoadFont(TEST_FONT, 20);
    ASSERT_NE(font, 0);
    SetDrawFont(font);
    EXPECT_EQ(TextWidthOf(""), 0);
    int one = TextWidthOf("i");
    EXPECT_GT(one, 0);
    // Each addition truncates, so n glyphs are n times one glyph exactly.
    EXPECT_EQ(TextWidthOf("iiiiiiii"), 8 * one);
    EXPECT_GT(TextWidthOf("WWW"), TextWidthOf("iii"));
    EXPECT_GE(TextHeightOf(), 20);
    // Size 20 gives a line height from 20 to 30 pixels.
    EXPECT_LE(TextHeightOf(), 30);
}

TEST_F(FontTest, BuiltInFontWhenNoneOrAnEmptyOneIsSelected) {
    SetDrawFont(0);
    EXPECT_GT(TextWidthOf("Hello"), 0);
    EXPECT_GT(TextHeightOf(), 0);
    SetDrawFont(999);
    // An unknown handle selects the built-in font 0, just as 0 itself does.
    EXPECT_EQ(GetDrawFont(), 0);
}

TEST_F(FontTest, MissingOrBadFontsGiveEmptyHandles) {
    EXPECT_EQ(LoadFont("/nonexistent/font.ttf", 20), 0);
    // Sizes of 0 and 100000 are refused, just as a missing file is.
    EXPECT_EQ(LoadFont(TEST_FONT, 0), 0);
    EXPECT_EQ(LoadFont(TEST_FONT, 100000), 0);
    // A PNG is not a font.
    TPixmap p;
    p.width = p.height = 1;
    p.pixels = {1, 2, 3, 4};
    std::string path = ScratchFolder::Of("notafont.ttf");
    // A valid PNG saved under a .ttf name, so the refusal must come from the content, not the file
    // name.
    ASSERT_TRUE(SavePng(p, path, 1));
    EXPECT_EQ(LoadFont(path, 12), 0);
}

TEST_F(FontTest, TextIsDrawnAtItsTopLeftInTheCurrentColour) {
    int font = LoadFont(TEST_FONT, 32);
    ASSERT_NE(font, 0);
    SetDrawFont(font);
    SetBlend(BLEND_ALPHA);
    SetColor(255, 0, 0);
    DrawTextAt("H", 50, 20);
    TPixmap p = GrabPixmap(0, 0, 200, 100);
    int minX = 999, minY = 999, maxX = -1, maxY = -1;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            // Four bytes per pixel and 200 pixels per row give the index (y * 200 + x) * 4; red
            // above 128 counts as ink, and green must stay low because the colour is pure red.
            const uint8_t* px = &p.pixels[(static_cast<size_t>(y) * 200 + static_cast<size_t>(x)) * 4];
            if (px[0] > 128) {
                EXPECT_LT(px[1], 20);
                minX = std::min(minX, x); maxX = std::max(maxX, x);
                minY = std::min(minY, y); maxY = std::max(maxY, y);
            }
        }
    ASSERT_GE(maxX, 0) << "something was drawn";
    // The ink's bounding box must lie between (50, 20) and that point plus the text's width and
    // height, which shows that DrawTextAt places the text's top-left corner, not its baseline.
    EXPECT_GE(minX, 50);
    EXPECT_LE(maxX, 50 + TextWidthOf("H"));
    EXPECT_GE(minY, 20);
    EXPECT_LE(maxY, 20 + TextHeightOf());
}

}  // namespace
