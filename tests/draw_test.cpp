// The drawing pipeline on the headless renderer: the transform, blend modes,
// masked and cut images, and grabbing.
#include "media/media.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Channels are plain ints so that -1 can mark a pixel that could not be read.
struct Rgb {
    int r, g, b;
};

// Reads one pixel by grabbing a 1 x 1 pixmap. If the grab does not come back 1 wide (for example
// outside the window), it returns -1 in every channel instead of indexing an empty buffer.
Rgb PixelAt(int x, int y) {
    TPixmap p = GrabPixmap(x, y, 1, 1);
    if (p.width != 1) return {-1, -1, -1};
    return {p.pixels[0], p.pixels[1], p.pixels[2]};
}

// Checks each channel on its own within the tolerance, labelled with what. A tolerance of 0 makes
// the check exact.
void ExpectNear(Rgb got, Rgb want, int tolerance, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

// A small PNG written through the media layer itself.
std::string WritePng(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
    // rgba must hold w x h RGBA quadruples, row by row. The helper saves at level 6 and returns
    // the path even if saving failed; the failure only shows as a failed expectation.
    std::string path = ScratchFolder::Of(name);
    TPixmap p;
    p.width = w;
    p.height = h;
    p.pixels = rgba;
    EXPECT_TRUE(SavePng(p, path, 6));
    return path;
}

// Each test starts on a fresh headless 64 x 64 window cleared to black, so any pixel a test leaves
// undrawn reads (0, 0, 0).
class DrawTest : public testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        ASSERT_TRUE(OpenDisplay(64, 64, 0, 60));
        SetClsColor(0, 0, 0);
        Cls();
    }
    void TearDown() override { ResetMedia(); }
};

// Colour, alpha, blend and scale are all changed first, so reopening must put back the defaults:
// mask blend, alpha 1 and scale 1.
TEST_F(DrawTest, OpeningResetsTheDrawingContext) {
    SetColor(1, 2, 3);
    SetAlpha(0.5f);
    SetBlend(BLEND_LIGHT);
    SetDrawScale(2, 3);
    ASSERT_TRUE(OpenDisplay(32, 32, 0, 0));
    EXPECT_EQ(GetBlend(), BLEND_MASK);
    EXPECT_EQ(GetAlpha(), 1.0f);
    float sx = 0, sy = 0;
    GetDrawScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
}

TEST_F(DrawTest, BlendModesMixAsDescribed) {
    struct Case {
        int mode;
        Rgb source;
        float alpha;
        Rgb want;
    };
    // Destination is (100, 100, 100) in every case.
    const Case cases[] = {
        {BLEND_SOLID, {200, 50, 0}, 0.5f, {200, 50, 0}},
        {BLEND_MASK, {200, 50, 0}, 1.0f, {200, 50, 0}},
        {BLEND_MASK, {200, 50, 0}, 0.25f, {100, 100, 100}},  // below the alpha test
        {BLEND_ALPHA, {200, 50, 0}, 0.5f, {150, 75, 50}},
        {BLEND_LIGHT, {100, 50, 200}, 0.5f, {150, 125, 200}},
        {BLEND_LIGHT, {255, 255, 255}, 1.0f, {255, 255, 255}},  // saturates
        {BLEND_SHADE, {128, 255, 0}, 1.0f, {50, 100, 0}},
        {99, {200, 50, 0}, 0.5f, {200, 50, 0}},  // unknown modes draw solid
    };
    // Each case first repaints the whole window solid grey. The result of one case therefore never
    // feeds the next, and pixel (40, 40) stays outside the 16 x 16 square drawn at (8, 8).
    for (const Case& c : cases) {
        SetBlend(BLEND_SOLID);
        SetAlpha(1);
        SetColor(100, 100, 100);
        DrawRect(0, 0, 64, 64);
        SetBlend(c.mode);
        SetAlpha(c.alpha);
        SetColor(c.source.r, c.source.g, c.source.b);
        DrawRect(8, 8, 16, 16);
        // Worked numbers against the 100 grey: alpha mixes 200*0.5 + 100*0.5 = 150. Light adds 100
        // + 100*0.5 = 150. Shade multiplies 100*128/255, which is about 50, so the tolerance of 2
        // absorbs the rounding.
        ExpectNear(PixelAt(16, 16), c.want, 2, "mode " + std::to_string(c.mode));
        ExpectNear(PixelAt(40, 40), {100, 100, 100}, 0, "outside, mode " + std::to_string(c.mode));
    }
}

TEST_F(DrawTest, RotationTurnsClockwiseAboutTheHandle) {
    // A 20 x 4 bar from (20, 30), turned 90 degrees, hangs down from its start:
    // the point (u, v) lands at (x - v, y + u).
    SetBlend(BLEND_SOLID);
    SetColor(255, 255, 255);
    SetDrawRotation(90);
    DrawRect(20, 30, 20, 4);
    SetDrawRotation(0);
    // Point (u, v) = (10, 2) of the bar lands at (20 - 2, 30 + 10) = (18, 40). Point (18, 52)
    // would need u = 22, which is past the bar's length of 20.
    ExpectNear(PixelAt(18, 40), {255, 255, 255}, 0, "below the start, left of it");
    ExpectNear(PixelAt(30, 31), {0, 0, 0}, 0, "where the unturned bar would be");
    ExpectNear(PixelAt(18, 52), {0, 0, 0}, 0, "past the bar's length");
}

TEST_F(DrawTest, VirtualAreaScalesToTheWindow) {
    // A 128 x 128 virtual area on a 64 x 64 window halves every coordinate. The rect at 64..128
    // therefore fills window pixels 32..64, so (40, 40) lies inside it and (20, 20) does not.
    SetVirtualArea(128, 128);
    SetBlend(BLEND_SOLID);
    SetColor(0, 255, 0);
    DrawRect(64, 64, 64, 64);  // the lower right quarter of the window
    ExpectNear(PixelAt(40, 40), {0, 255, 0}, 0, "inside");
    ExpectNear(PixelAt(20, 20), {0, 0, 0}, 0, "outside");
}

TEST_F(DrawTest, MaskedImagesDropTheMaskColourAndKeepTheRest) {
    // 2 x 1: a black pixel (the mask colour) and a red one.
    std::string path = WritePng("masked.png", 2, 1, {0, 0, 0, 255, 255, 0, 0, 255});
    int masked = LoadImageFile(path, IMAGE_MASKED);
    int plain = LoadImageFile(path, 0);
    ASSERT_NE(masked, 0);
    TPixmap p;
    // Bytes 3 and 7 are the alphas of the two pixels. Only the masked load makes the black pixel
    // transparent, and the red one stays opaque.
    ASSERT_TRUE(ImagePixels(masked, 0, p));
    EXPECT_EQ(p.pixels[3], 0);
    EXPECT_EQ(p.pixels[7], 255);
    ASSERT_TRUE(ImagePixels(plain, 0, p));
    EXPECT_EQ(p.pixels[3], 255);

    SetClsColor(0, 0, 255);
    Cls();
    SetBlend(BLEND_MASK);
    // Scale 8 blows each source pixel up to an 8 x 8 block: black covers x 0..7 and red covers
    // 8..15. Points (4, 4) and (12, 4) sample one block each.
    SetDrawScale(8, 8);
    DrawImageAt(masked, 0, 0, 0);
    SetDrawScale(1, 1);
    ExpectNear(PixelAt(4, 4), {0, 0, 255}, 0, "masked pixel shows the clear colour");
    ExpectNear(PixelAt(12, 4), {255, 0, 0}, 0, "kept pixel");
}

TEST_F(DrawTest, AnimImagesCutCellsLeftToRightTopToBottom) {
    // A 3 x 2 sheet of 1 x 1 cells whose red channel is the cell number.
    std::vector<uint8_t> rgba;
    for (int cell = 0; cell < 6; cell++) rgba.insert(rgba.end(), {static_cast<uint8_t>(cell * 10), 1, 1, 255});
    std::string path = WritePng("sheet.png", 3, 2, rgba);
    // Cells are 1 x 1, starting at cell 2 and taking 4. That gives cells 2..5 of the six, so frame
    // f has red (f + 2) * 10.
    int cells = LoadAnimImageFile(path, 1, 1, 2, 4, 0);
    ASSERT_NE(cells, 0);
    EXPECT_EQ(ImageFrames(cells), 4);
    for (int frame = 0; frame < 4; frame++) {
        TPixmap p;
        ASSERT_TRUE(ImagePixels(cells, frame, p));
        EXPECT_EQ(p.pixels[0], (frame + 2) * 10) << frame;
    }
    // Starting at cell 4 and taking 3 would need cell 6, but the sheet has only cells 0..5, so the
    // load gives handle 0.
    EXPECT_EQ(LoadAnimImageFile(path, 1, 1, 4, 3, 0), 0) << "more cells than the sheet has";
}

TEST_F(DrawTest, AutoMidHandleCentresNewImages) {
    // The handle is fixed when the image is made: switching the setting off right after creation
    // still leaves this image centred.
    SetAutoMidHandle(true);
    int image = CreateBlankImage(10, 6);
    SetAutoMidHandle(false);
    ASSERT_NE(image, 0);
    // Grab a white square into the image and draw it centred on (32, 32).
    SetBlend(BLEND_SOLID);
    SetColor(255, 255, 255);
    DrawRect(0, 0, 10, 6);
    GrabImageFrom(image, 0, 0, 0);
    Cls();
    DrawImageAt(image, 32, 32, 0);
    // With its handle at (5, 3), the 10 x 6 image drawn at (32, 32) covers x 27..36 and y 29..34.
    // The four probes sit on and just past those edges.
    ExpectNear(PixelAt(27, 29), {255, 255, 255}, 0, "top-left corner");
    ExpectNear(PixelAt(36, 34), {255, 255, 255}, 0, "bottom-right corner");
    ExpectNear(PixelAt(26, 32), {0, 0, 0}, 0, "left of it");
    ExpectNear(PixelAt(37, 32), {0, 0, 0}, 0, "right of it");
}

TEST_F(DrawTest, BadImagesGiveEmptyHandlesThatDrawNothing) {
    std::string path = ScratchFolder::Of("corrupt.png");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // A PNG signature and a header that claims a huge image, then nothing.
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                   0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    EXPECT_EQ(LoadImageFile(path), 0);
    EXPECT_EQ(LoadImageFile(ScratchFolder::Of("missing.png")), 0);
    EXPECT_EQ(LoadAnimImageFile(path, 16, 16, 0, 4), 0);
    EXPECT_EQ(CreateBlankImage(0, 10), 0);
    // Handle 0 and a never-issued handle must both be drawable without effect.
    DrawImageAt(0, 10, 10, 0);
    DrawImageAt(12345, 10, 10, 0);
    EXPECT_EQ(ImageWidth(0), 0);
}

TEST_F(DrawTest, ClosingTheDisplayEmptiesEveryImage) {
    int image = CreateBlankImage(4, 4);
    ASSERT_NE(image, 0);
    // Closing the display empties images without freeing their handles: the old handle then
    // reports width 0.
    CloseDisplay();
    EXPECT_EQ(ImageWidth(image), 0);
    ASSERT_TRUE(OpenDisplay(64, 64, 0, 60));
    EXPECT_NE(CreateBlankImage(4, 4), image) << "handles are never reused";
    int freed = CreateBlankImage(4, 4);
    FreeImage(freed);
    EXPECT_EQ(ImageWidth(freed), 0);
    // Drawing and freeing an already freed handle must both do nothing.
    DrawImageAt(freed, 0, 0, 0);
    FreeImage(freed);
}

TEST_F(DrawTest, SavedPngsReadBackTheSame) {
    SetBlend(BLEND_SOLID);
    SetColor(10, 200, 30);
    DrawRect(0, 0, 32, 64);
    TPixmap screen = GrabPixmap(0, 0, 64, 64);
    ASSERT_EQ(screen.width, 64);
    // The levels include values below and above the usual 0..9 range, and every one must still
    // round-trip the same pixels: green on the left half, black on the right.
    for (int level : {-3, 0, 9, 42}) {
        std::string path = ScratchFolder::Of("shot" + std::to_string(level) + ".png");
        ASSERT_TRUE(SavePng(screen, path, level));
        TPixmap back = LoadPixmap(path);
        EXPECT_EQ(back.pixels, screen.pixels) << level;
    }
    EXPECT_FALSE(SavePng(screen, "/nonexistent-folder/x.png", 9));
}

}  // namespace
