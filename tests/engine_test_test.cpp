// The engine test against pretend machines: every quad drawn takes a virtual
// time of the machine's own on the headless back end, so heavier levels run
// slower frames, and the budgets, the floors, the slow-system switch and its
// log lines can be checked for each outcome. The rule that judges a level's
// rate is checked on its own at the edges.
#include "audio/settings.h"
#include "display_test_support.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {


struct EngineCase {
    const char* what;
    int slowBefore;
    double quadUs;  // the machine: virtual microseconds a quad takes
    int loggedLimits[3];
    int limits[3];
    int targetFps;
    int slowAfter;
    int lastLoad;  // the last level measured
};

// The test's sprite: a white 16 x 16 cell, drawn as one quad.
void LoadTestSprite(const std::string& folder) {
    TPixmap icon;
    icon.width = 16;
    icon.height = 16;
    icon.pixels.assign(16 * 16 * 4, 255);
    const std::string path = folder + "white.png";
    ASSERT_TRUE(SavePng(icon, path, 6));
    SetAutoMidHandle(true);
    Assets.IconsCrisp = LoadAnimImageFile(path, 16, 16, 0, 1, IMAGE_MASKED);
    ASSERT_NE(Assets.IconsCrisp, 0);
}

class EngineTestTest : public testing::Test {
protected:
    void SetUp() override {
        ResetDisplayModules();
        tree = std::make_unique<DisplayTree>();
        ASSERT_TRUE(OpenDisplay(160, 120, 0, 60));
        SetVirtualArea(Display.VirtualWidth, Display.VirtualHeight);
        LoadTestSprite(tree->tree.Game());
    }
    void TearDown() override {
        tree.reset();
        ResetMedia();
    }
    std::unique_ptr<DisplayTree> tree;
};

TEST_F(EngineTestTest, LimitsFloorsAndSlowSystemFromTheMeasuredRate) {
    const EngineCase cases[] = {
        {"every level holds", 0, 0, {8000, 8000, 4000}, {8000, 8000, 4000}, 60, 0, 20000},
        {"fails at 1000", 0, 100, {0, 0, 0}, {1000, 500, 250}, 30, 1, 1000},
        {"best 2500", 0, 6, {1000, 1000, 500}, {1000, 1000, 500}, 60, 0, 3000},
        {"best 2000", 0, 7.2, {800, 800, 400}, {1000, 800, 400}, 30, 1, 2500},
        {"slow system aims for 30", 1, 0, {8000, 8000, 4000}, {8000, 8000, 4000}, 30, 1, 20000},
        {"slow system holds twice the sprites", 1, 7.2, {1800, 1800, 900}, {1800, 1800, 900}, 30, 1, 5000},
    };
    for (const EngineCase& c : cases) {
        ResetDisplayModules();
        DisplayTree local;
        ASSERT_TRUE(OpenDisplay(160, 120, 0, 60));
        SetVirtualArea(Display.VirtualWidth, Display.VirtualHeight);
        LoadTestSprite(local.tree.Game());
        SetHeadlessQuadCost(c.quadUs);
        Config.Settings[SETTING_SLOW_SYSTEM] = c.slowBefore;
        Frame.OverlayShown = 1;
        int flips = FlipCount();

        EngineTest(60, 2);

        EXPECT_EQ(Draw.SpriteLimit[SPRITES_MAIN], c.limits[0]) << c.what;
        EXPECT_EQ(Draw.SpriteLimit[SPRITES_GLOW], c.limits[1]) << c.what;
        EXPECT_EQ(Draw.SpriteLimit[SPRITES_PARTICLES], c.limits[2]) << c.what;
        EXPECT_EQ(EngineTestData.TargetFps, c.targetFps) << c.what;
        EXPECT_EQ(Config.Settings[SETTING_SLOW_SYSTEM], c.slowAfter) << c.what;
        EXPECT_EQ(Frame.OverlayShown, 0) << c.what;

        // 30 slide frames and 8 per level up to the one that stopped it; a
        // slow system presents every other one.
        const int levels = c.lastLoad / ENGINE_TEST_LEVEL_STEP;
        const int frames = ENGINE_TEST_SLIDE_FRAMES + ENGINE_TEST_FRAMES_PER_LEVEL * levels;
        EXPECT_EQ(FlipCount() - flips, c.slowBefore == 0 ? frames : frames / 2) << c.what;

        int target = c.slowBefore ? 30 : 60;
        std::vector<std::string> expected = {
            "Starting Engine Test",
            "Aiming for " + std::to_string(target) + ",2",
            "Test Complete",
            "",
            "Engine Test Results",
            "",
            "\tMaximum Sprites Allowed for " + std::to_string(target) + " Frames Per Second",
            "\tMain sprites : " + std::to_string(c.loggedLimits[0]),
            "\tGlowy Sprites : " + std::to_string(c.loggedLimits[1]),
            "\tParticles : " + std::to_string(c.loggedLimits[2]),
            "",
        };
        if (c.targetFps == 30) expected.push_back("Settings Overwritten, Set to Default Lower Limits at 30fps.");
        expected.push_back("");
        EXPECT_EQ(local.LogLines(), expected) << c.what;
    }
}

TEST_F(EngineTestTest, AMachineThatKeepsUpPassesOnItsOwnFrameRate) {
    // The virtual clock costs nothing to draw, so the paced rate holds throughout.
    EngineTest(60, 2);
    EXPECT_GE(Frame.FramesPerSecond, 58);
    EXPECT_EQ(Draw.SpriteLimit[SPRITES_MAIN], 8000);
    EXPECT_EQ(Draw.SpriteLimit[SPRITES_GLOW], 8000);
    EXPECT_EQ(Draw.SpriteLimit[SPRITES_PARTICLES], 4000);
    EXPECT_EQ(EngineTestData.TargetFps, 60);
    EXPECT_EQ(Config.Settings[SETTING_SLOW_SYSTEM], 0);
}

TEST_F(EngineTestTest, TestSpritesAreNeitherCountedNorVisible) {
    // A machine that stops at 1500 sprites.
    SetHeadlessQuadCost(12);
    Draw.BackgroundColour = {0, 0, 0};
    Draw.BackgroundTarget = {0, 0, 0};
    EngineTest(60, 2);
    EXPECT_EQ(Draw.SpritesDrawn[SPRITES_MAIN], 0);
    EXPECT_EQ(Draw.SpritesDrawn[SPRITES_PARTICLES], 0);
    // On a black background nothing white was left behind by the last frame.
    TPixmap screen = GrabPixmap(0, 0, 160, 120);
    ASSERT_EQ(screen.width, 160);
    int white = 0;
    for (size_t i = 0; i < screen.pixels.size(); i += 4)
        white += screen.pixels[i] > 128 && screen.pixels[i + 1] > 128 && screen.pixels[i + 2] > 128;
    EXPECT_EQ(white, 0);
}

// A level's rate holds within two of the target, and exactly two below both
// holds and stops the test.
TEST(EngineTestRule, ALevelHoldsWithinTwoOfTheTargetAndStopsAtTheFloor) {
    const struct {
        int fps;
        int target;
        bool holds;
        bool goesOn;
    } cases[] = {
        {60, 60, true, true}, {59, 60, true, true}, {58, 60, true, false}, {57, 60, false, false},
        {0, 60, false, false}, {29, 30, true, true}, {28, 30, true, false}, {27, 30, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EngineLevelHolds(c.fps, c.target), c.holds) << c.fps << " for " << c.target;
        EXPECT_EQ(EngineTestGoesOn(c.fps, c.target), c.goesOn) << c.fps << " for " << c.target;
    }
}

}  // namespace
