// The drawing helpers on the headless back end: fonts by family and size,
// clamped colours and the kept alpha, zoom, blend kinds, aligned text, the
// pointer test, the sprite budgets, the glow copy and the striped background.
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "frame_test_support.h"
#include "scratch_folder.h"

#include <cmath>

namespace {

const char* const TEST_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A small display whose window pixels are virtual units, for reading back.
class DrawHelpers : public testing::Test {
protected:
    void SetUp() override {
        ResetFrameModules();
        ASSERT_TRUE(OpenDisplay(64, 64, 0, 0));
        SetAutoMidHandle(true);
    }
    void TearDown() override {
        ResetMedia();
    }

    // A solid image of w x h in one colour, centre-handled like every image of the program.
    int SolidImage(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        TPixmap p;
        p.width = w;
        p.height = h;
        for (int i = 0; i < w * h; i++) p.pixels.insert(p.pixels.end(), {r, g, b, 255});
        std::string path = ScratchFolder::Of(testing::UnitTest::GetInstance()->current_test_info()->name() +
                                             std::string("-") + std::to_string(images++) + ".png");
        EXPECT_TRUE(SavePng(p, path, 1));
        return LoadImageFile(path, 0);
    }

    int images = 0;

    static int Red(int x, int y) {
        TPixmap p = GrabPixmap(x, y, 1, 1);
        return p.width == 1 ? p.pixels[0] : -1;
    }
};

TEST_F(DrawHelpers, SelectFontFallsBackToFamilyOneAndSizeZero) {
    struct Case {
        int family;
        int size;
        int slot;
    };
    const Case cases[] = {
        {1, 0, 0}, {1, 5, 5}, {0, 5, 5}, {2, 9, 10}, {3, 8, 28},
        {4, 3, 3}, {-1, -1, 0}, {2, 4, 14}, {3, -2, 20},
    };
    // Distinct fonts in the slots asked for, so the selection shows which one.
    for (const Case& c : cases) Assets.SizedFonts[static_cast<size_t>(c.slot)] = LoadFont(TEST_FONT, 8 + c.slot);
    for (const Case& c : cases) {
        SelectFont(c.family, c.size);
        EXPECT_EQ(GetDrawFont(), Assets.SizedFonts[static_cast<size_t>(c.slot)]) << c.family << "," << c.size;
    }
}

TEST_F(DrawHelpers, SetColourAlphaClampsTruncatesAndKeepsTheAlpha) {
    struct Case {
        float r, g, b, alpha;
        int wantR, wantG, wantB;
        float wantAlpha;
    };
    const Case cases[] = {
        {300, -5, 128.9f, KEEP_ALPHA, 255, 0, 128, 0.25f},
        {0, 0, 0, 1.5f, 0, 0, 0, 1.0f},
        {10.99f, 254.99f, 0.5f, -0.5f, 10, 254, 0, 0.0f},
        {1, 2, 3, 0.6f, 1, 2, 3, 0.6f},
        {NAN, INFINITY, -INFINITY, NAN, 0, 255, 0, 0.0f},
        {5, 5, 5, -KEEP_ALPHA, 5, 5, 5, 0.0f},
    };
    for (const Case& c : cases) {
        SetAlpha(0.25f);
        SetColourAlpha(c.r, c.g, c.b, c.alpha);
        EXPECT_EQ(Media.colorRed, c.wantR);
        EXPECT_EQ(Media.colorGreen, c.wantG);
        EXPECT_EQ(Media.colorBlue, c.wantB);
        EXPECT_FLOAT_EQ(GetAlpha(), c.wantAlpha) << c.r << "," << c.g << "," << c.b << " / " << c.alpha;
    }
    // Omitting the alpha keeps it as well.
    SetAlpha(0.75f);
    SetColourAlpha(1, 1, 1);
    EXPECT_FLOAT_EQ(GetAlpha(), 0.75f);
}

TEST_F(DrawHelpers, ZoomAngleBlendAndReset) {
    float sx = 0, sy = 0;
    SetZoom(2);
    GetDrawScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 2.0f);
    SetZoom(2, 3);
    GetDrawScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 3.0f);

    struct Case {
        int kind;
        int mode;
    };
    const Case cases[] = {{0, BLEND_SOLID}, {1, BLEND_ALPHA}, {2, BLEND_SHADE}, {3, BLEND_LIGHT},
                          {4, BLEND_LIGHT}, {-1, BLEND_LIGHT}, {1, BLEND_ALPHA}, {99, BLEND_ALPHA}};
    // Unknown kinds leave the mode of the case before.
    for (const Case& c : cases) {
        SetBlendKind(c.kind);
        EXPECT_EQ(GetBlend(), c.mode) << c.kind;
    }

    SetAngle(30);
    SetColourAlpha(1, 2, 3, 0.5f);
    SetBlendKind(3);
    ResetDrawState();
    GetDrawScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    EXPECT_EQ(Media.tformRot, 0.0f);
    EXPECT_EQ(Media.colorRed + Media.colorGreen + Media.colorBlue, 3 * 255);
    EXPECT_EQ(GetAlpha(), 1.0f);
    EXPECT_EQ(GetBlend(), BLEND_ALPHA);
}

TEST_F(DrawHelpers, PrintTextAlignsByTheUnscaledSize) {
    int font = LoadFont(TEST_FONT, 20);
    ASSERT_NE(font, 0);
    SetDrawFont(font);
    // An odd width and height make the halving's truncation show.
    std::string text = "abc";
    while (TextWidthOf(text) % 2 == 0) text += "i";
    int w = TextWidthOf(text);
    int h = TextHeightOf();
    struct Case {
        int alignX, alignY;
        int x, y;
    };
    const Case cases[] = {
        {0, 0, 100, 50},
        {1, 1, 100 - w / 2, 50 - h / 2},
        {2, 2, 100 - w, 50 - h},
        {1, 0, 100 - w / 2, 50},
        {3, -1, 100, 50},
    };
    SetZoom(3);  // the zoom does not change the offsets
    for (const Case& c : cases) {
        ClearHeadlessTexts();
        PrintText(100, 50, text, c.alignX, c.alignY);
        ASSERT_EQ(FrameTestTexts().size(), 1u);
        EXPECT_EQ(FrameTestTexts()[0].x, c.x) << c.alignX << "," << c.alignY;
        EXPECT_EQ(FrameTestTexts()[0].y, c.y) << c.alignX << "," << c.alignY;
    }
}

TEST_F(DrawHelpers, MouseOverIsStrictOnEveryEdge) {
    struct Case {
        int px, py;
        bool over;
    };
    const Case cases[] = {{10, 15, false}, {30, 15, false}, {11, 11, true}, {29, 29, true},
                          {15, 10, false}, {15, 30, false}, {20, 20, true}};
    for (const Case& c : cases) {
        Frame.PointerX = c.px;
        Frame.PointerY = c.py;
        EXPECT_EQ(MouseOver(10, 10, 20, 20), c.over) << c.px << "," << c.py;
    }
    Frame.PointerX = Frame.PointerY = 5;
    EXPECT_FALSE(MouseOver(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX));
    // A box whose far edge lies past the int range still holds the pointer.
    EXPECT_TRUE(MouseOver(1, 1, INT32_MAX, INT32_MAX));
}

TEST_F(DrawHelpers, SpritesOverTheBudgetAreDroppedUntilTheNextFrame) {
    int image = SolidImage(2, 2, 255, 0, 0);
    Draw.SpriteLimit[SPRITES_MAIN] = 3;
    Draw.SpritesDrawn[0] = 4;
    Draw.SpritesDrawn[11] = 5;
    Cls();
    for (int i = 0; i < 4; i++) DrawSprite(image, static_cast<float>(i * 10), 0, 0, SPRITES_MAIN);
    EXPECT_EQ(Draw.SpritesDrawn[SPRITES_MAIN], 3);
    EXPECT_EQ(Red(0, 0), 255);
    EXPECT_EQ(Red(20, 0), 255);
    EXPECT_EQ(Red(30, 0), 0) << "the fourth sprite is over the budget";

    BeginFrame(0);
    EXPECT_EQ(Draw.SpritesDrawn[SPRITES_MAIN], 0);
    EXPECT_EQ(Draw.SpritesDrawn[0], 4) << "entries 0 and 11-19 are left alone";
    EXPECT_EQ(Draw.SpritesDrawn[11], 5);
    EXPECT_EQ(Red(0, 0), 255) << "BeginFrame(0) does not clear";
    DrawSprite(image, 30, 0, 0, SPRITES_MAIN);
    EXPECT_EQ(Red(30, 0), 255);
    BeginFrame(1);
    EXPECT_EQ(Red(30, 0), 0);

    // Categories outside the table draw nothing and touch nothing.
    DrawSprite(image, 0, 0, 0, SPRITE_CATEGORIES);
    DrawSprite(image, 0, 0, 0, -1);
    EXPECT_EQ(Red(0, 0), 0);
}

TEST_F(DrawHelpers, SpritesArePlacedByTheirTopLeftCornerAtTheCurrentScale) {
    int image = SolidImage(4, 2, 255, 0, 0);
    Cls();
    SetZoom(2);
    DrawSprite(image, 10, 20, 0, SPRITES_MAIN);
    // 8 x 4 pixels from (10, 20).
    EXPECT_EQ(Red(10, 20), 255);
    EXPECT_EQ(Red(17, 23), 255);
    EXPECT_EQ(Red(9, 20), 0);
    EXPECT_EQ(Red(18, 20), 0);
    EXPECT_EQ(Red(10, 24), 0);
}

TEST_F(DrawHelpers, GlowSpriteAddsAGlowCopyAndRestoresTheState) {
    int image = SolidImage(4, 4, 100, 0, 0);
    int glow = SolidImage(4, 4, 100, 0, 0);
    struct Case {
        int mainLimit, glowLimit;
        int glowImage;
        float glowAlpha;
        int mainCount, glowCount;
        int centreRed;  // the shared centre after both copies
        int rimRed;     // inside the glow copy only (scale 2 reaches 2 units further out)
    };
    const Case cases[] = {
        {10, 10, glow, 1.0f, 1, 1, 200, 100},
        {0, 10, glow, 1.0f, 0, 1, 100, 100},  // main budget spent: the glow still comes
        {10, 0, glow, 1.0f, 1, 0, 100, 0},
        {10, 10, 0, 1.0f, 1, 1, 200, 100},    // no glow image: the sprite glows itself
        {10, 10, glow, 0.0f, 1, 1, 100, 0},   // an invisible glow still counts
    };
    for (const Case& c : cases) {
        BeginFrame(1);
        Draw.SpriteLimit[SPRITES_MAIN] = c.mainLimit;
        Draw.SpriteLimit[SPRITES_GLOW] = c.glowLimit;
        SetZoom(1.5f, 1.5f);
        SetBlendKind(BLEND_KIND_ALPHA);
        SetAlpha(1);
        // At scale 1.5 the 4 x 4 sprite spans (20, 20)-(26, 26), centre (23, 23).
        DrawGlowSprite(image, 20, 20, 0, c.glowImage, 2.0f, c.glowAlpha);
        EXPECT_EQ(Draw.SpritesDrawn[SPRITES_MAIN], c.mainCount);
        EXPECT_EQ(Draw.SpritesDrawn[SPRITES_GLOW], c.glowCount);
        EXPECT_EQ(Red(23, 23), c.centreRed) << c.mainLimit << "/" << c.glowLimit << " alpha " << c.glowAlpha;
        EXPECT_EQ(Red(18, 23), c.rimRed);
        float sx = 0, sy = 0;
        GetDrawScale(sx, sy);
        EXPECT_EQ(sx, 1.5f);
        EXPECT_EQ(sy, 1.5f);
        EXPECT_EQ(GetAlpha(), 1.0f);
        EXPECT_EQ(GetBlend(), BLEND_ALPHA);
    }
}

TEST_F(DrawHelpers, BackgroundTintEasesBySixteenthsAndSnaps) {
    Display.VirtualHeight = 0;  // no bands needed here
    Draw.BackgroundColour = {1.0f, 0.0f, 0.2f};
    Draw.BackgroundTarget = {0.0f, 1.0f, 0.2f};
    DrawBackground();
    EXPECT_FLOAT_EQ(Draw.BackgroundColour[0], 0.9375f);
    EXPECT_FLOAT_EQ(Draw.BackgroundColour[1], 0.0625f);
    EXPECT_FLOAT_EQ(Draw.BackgroundColour[2], 0.2f);

    // A whole channel's change arrives exactly on the 83rd call.
    Draw.BackgroundColour = {1.0f, 0.0f, 0.2f};
    for (int call = 1; call <= 82; call++) DrawBackground();
    EXPECT_NE(Draw.BackgroundColour[0], 0.0f);
    EXPECT_NE(Draw.BackgroundColour[1], 1.0f);
    DrawBackground();
    EXPECT_EQ(Draw.BackgroundColour[0], 0.0f);
    EXPECT_EQ(Draw.BackgroundColour[1], 1.0f);
}

TEST_F(DrawHelpers, BackgroundBandsRiseToTheRightAndBrightenDownward) {
    ASSERT_TRUE(OpenDisplay(320, 240, 0, 0));
    Display.VirtualWidth = 320;
    Display.VirtualHeight = 240;
    Draw.BackgroundColour = Draw.BackgroundTarget = {1.0f, 0.0f, 0.5f};
    SetAngle(10);
    SetAlpha(0.3f);  // the bands keep the alpha ResetDrawState gives
    DrawBackground();
    // Band k (brightness 26 + k) is the top one where x + y + 100 lies in
    // [30k, 30k + 30): pixels are sampled mid-band.
    struct Point {
        int x, y;
    };
    const Point points[] = {{4, 0}, {0, 34}, {100, 50}, {300, 4}, {160, 120}, {300, 214}, {315, 229}};
    for (const Point& p : points) {
        int k = (p.x + p.y + 100) / 30;
        TPixmap px = GrabPixmap(p.x, p.y, 1, 1);
        ASSERT_EQ(px.width, 1);
        EXPECT_EQ(px.pixels[0], 26 + k) << p.x << "," << p.y;
        EXPECT_EQ(px.pixels[1], 0);
        EXPECT_EQ(px.pixels[2], (26 + k) / 2) << p.x << "," << p.y;
    }
    EXPECT_EQ(Media.tformRot, 0.0f) << "the state is reset afterwards";
}

}  // namespace
