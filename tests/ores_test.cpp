// Floating score texts: the score they add, their rise and fade over 120
// frames, the drawing order, and their retirement.
#include "frame/draw_helpers.h"
#include "frame_test_support.h"
#include "game/runner.h"

#include <climits>

namespace {

class FloatingScores : public testing::Test {
protected:
    void SetUp() override {
        ResetFrameModules();
        ASSERT_TRUE(OpenDisplay(64, 64, 0, 0));
    }
    void TearDown() override {
        ResetMedia();
    }
};

TEST_F(FloatingScores, RiseThirtyUnitsAndFadeOutOver120Frames) {
    AddOre(10, 132, 400, 255, 255, 0);
    EXPECT_EQ(Runner.CurrentScore, 10);
    SetDrawFont(0);
    int w = TextWidthOf("10");
    int h = TextHeightOf();
    struct Case {
        int call;
        int y;
        float alpha;
    };
    // Each call lifts the text by 30/120 of a unit and fades it by 1/120, and y is truncated. At
    // call 60 that gives 400 - 15 = 385 and alpha 0.5. At call 119 it gives 400 - 29.75, drawn at
    // 370.
    const Case cases[] = {{1, 399, 119.0f / 120}, {60, 385, 0.5f}, {119, 370, 1.0f / 120}, {120, 370, 0.0f}};
    int call = 0;
    for (const Case& c : cases) {
        while (call < c.call) {
            ClearHeadlessTexts();
            // Each call both ages and draws every text. The texts are cleared first so that only
            // this call's drawing is read.
            UpdateOres();
            call++;
        }
        ASSERT_EQ(FrameTestTexts().size(), 1u) << "call " << c.call;
        const DrawnText t = FrameTestTexts()[0];
        EXPECT_EQ(t.text, "10");
        // Centred on both axes at the truncated position.
        EXPECT_EQ(t.x, 132 - w / 2);
        EXPECT_EQ(t.y, c.y - h / 2) << "call " << c.call;
        EXPECT_FLOAT_EQ(t.alpha, c.alpha) << "call " << c.call;
        // The colour given was 255, 255, 0, so the channels sum to 510.
        EXPECT_EQ(t.r + t.g + t.b, 2 * 255);
    }
    // After its 120th drawing, at alpha 0, the text is removed from the list.
    EXPECT_TRUE(Ores.OreList.empty());
    ClearHeadlessTexts();
    UpdateOres();
    EXPECT_TRUE(FrameTestTexts().empty());
}

TEST_F(FloatingScores, DrawnInTheOrderAddedAndRetiredOneByOne) {
    AddOre(0, 10, 10, 0, 0, 0);
    UpdateOres();
    AddOre(5, 20, 20, 0, 0, 0);
    AddOre(-3, 30, 30, 0, 0, 0);
    // The sum is 0 + 5 - 3 = 2.
    EXPECT_EQ(Runner.CurrentScore, 2) << "0 adds nothing, but is still shown";
    ClearHeadlessTexts();
    UpdateOres();
    ASSERT_EQ(FrameTestTexts().size(), 3u);
    EXPECT_EQ(FrameTestTexts()[0].text, "0");
    EXPECT_EQ(FrameTestTexts()[1].text, "5");
    EXPECT_EQ(FrameTestTexts()[2].text, "-3");
    // The first text's update calls are the one at 606, the one at 611, and these 118, making 120
    // in all. The other two have had 119.
    for (int call = 3; call <= 120; call++) UpdateOres();
    EXPECT_EQ(Ores.OreList.size(), 2u) << "the first one has had its 120 frames";
    UpdateOres();
    EXPECT_TRUE(Ores.OreList.empty());
}

TEST_F(FloatingScores, TheScoreSaturatesInsteadOfWrapping) {
    Runner.CurrentScore = INT_MAX - 1;
    AddOre(100, 0, 0, 0, 0, 0);
    // INT_MAX - 1 + 100 would overflow, so the score stops at INT_MAX.
    EXPECT_EQ(Runner.CurrentScore, INT_MAX);
    Runner.CurrentScore = INT_MIN + 1;
    AddOre(INT_MIN, 0, 0, 0, 0, 0);
    EXPECT_EQ(Runner.CurrentScore, INT_MIN);
}

}  // namespace
