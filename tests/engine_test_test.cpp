// The engine test against pretend machines: the frame rate it reads after
// each load level comes from a table, so the budgets, the floors, the
// slow-system switch and its log lines can be checked for every outcome.
#include "audio/settings.h"
#include "display_test_support.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pretend machine: rate `passRate` for loads below `failLoad`, then `failRate`.
struct Machine {
    int failLoad = 1 << 30;
    int passRate = 60;
    int failRate = 40;
};
Machine CurrentMachine;
std::vector<int> LoadsMeasured;

int PretendFrameRate(int load) {
    LoadsMeasured.push_back(load);
    return load < CurrentMachine.failLoad ? CurrentMachine.passRate : CurrentMachine.failRate;
}

struct EngineCase {
    const char* what;
    int slowBefore;
    Machine machine;
    int loggedLimits[3];
    int limits[3];
    int targetFps;
    int slowAfter;
    int lastLoad;  // the last level measured
};

class EngineTestTest : public testing::Test {
protected:
    void SetUp() override {
        ResetDisplayModules();
        tree = std::make_unique<DisplayTree>();
        ASSERT_TRUE(OpenDisplay(160, 120, 0, 60));
        SetVirtualArea(Display.VirtualWidth, Display.VirtualHeight);
        LoadsMeasured.clear();
        EngineTestData.MeasureFrameRate = PretendFrameRate;
    }
    void TearDown() override {
        tree.reset();
        ResetMedia();
    }
    std::unique_ptr<DisplayTree> tree;
};

TEST_F(EngineTestTest, LimitsFloorsAndSlowSystemFromTheMeasuredRate) {
    const EngineCase cases[] = {
        {"every level holds", 0, {}, {8000, 8000, 4000}, {8000, 8000, 4000}, 60, 0, 20000},
        {"fails at 1000", 0, {1000, 60, 40}, {0, 0, 0}, {1000, 500, 250}, 30, 1, 1000},
        {"best 2500", 0, {3000, 60, 40}, {1000, 1000, 500}, {1000, 1000, 500}, 60, 0, 3000},
        {"best 2000", 0, {2500, 60, 40}, {800, 800, 400}, {1000, 800, 400}, 30, 1, 2500},
        {"exactly target - 2 records and stops", 0, {1500, 60, 58}, {600, 600, 300}, {1000, 600, 300}, 30, 1, 1500},
        {"one above the threshold keeps going", 0, {1500, 60, 59}, {8000, 8000, 4000}, {8000, 8000, 4000}, 60, 0,
         20000},
        {"slow system aims for 30", 1, {1 << 30, 30, 0}, {8000, 8000, 4000}, {8000, 8000, 4000}, 30, 1, 20000},
        {"slow system threshold is 28", 1, {5000, 30, 27}, {1800, 1800, 900}, {1800, 1800, 900}, 30, 1, 5000},
    };
    for (const EngineCase& c : cases) {
        ResetDisplayModules();
        DisplayTree local;
        ASSERT_TRUE(OpenDisplay(160, 120, 0, 60));
        SetVirtualArea(Display.VirtualWidth, Display.VirtualHeight);
        LoadsMeasured.clear();
        EngineTestData.MeasureFrameRate = PretendFrameRate;
        CurrentMachine = c.machine;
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

        // The warm-up level is never measured; every other level up to the stop is.
        ASSERT_FALSE(LoadsMeasured.empty()) << c.what;
        EXPECT_EQ(LoadsMeasured.front(), 1000) << c.what;
        EXPECT_EQ(LoadsMeasured.back(), c.lastLoad) << c.what;
        int levels = c.lastLoad / ENGINE_TEST_LEVEL_STEP;
        EXPECT_EQ(LoadsMeasured.size(), static_cast<size_t>(levels - 1)) << c.what;
        // 30 slide frames and 8 per level; a slow system presents every other one.
        int frames = ENGINE_TEST_SLIDE_FRAMES + ENGINE_TEST_FRAMES_PER_LEVEL * levels;
        if (c.slowBefore == 0) {
            EXPECT_EQ(FlipCount() - flips, frames) << c.what;
        }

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
    EngineTestData.MeasureFrameRate = nullptr;
    EngineTest(60, 2);
    EXPECT_GE(Frame.FramesPerSecond, 58);
    EXPECT_EQ(Draw.SpriteLimit[SPRITES_MAIN], 8000);
    EXPECT_EQ(Draw.SpriteLimit[SPRITES_GLOW], 8000);
    EXPECT_EQ(Draw.SpriteLimit[SPRITES_PARTICLES], 4000);
    EXPECT_EQ(EngineTestData.TargetFps, 60);
    EXPECT_EQ(Config.Settings[SETTING_SLOW_SYSTEM], 0);
}

TEST_F(EngineTestTest, TestSpritesAreNeitherCountedNorVisible) {
    TPixmap icon;
    icon.width = 16;
    icon.height = 16;
    icon.pixels.assign(16 * 16 * 4, 255);
    std::string path = tree->tree.Game() + "white.png";
    ASSERT_TRUE(SavePng(icon, path, 6));
    SetAutoMidHandle(true);
    Assets.IconsCrisp = LoadAnimImageFile(path, 16, 16, 0, 1, IMAGE_MASKED);
    ASSERT_NE(Assets.IconsCrisp, 0);
    CurrentMachine = Machine{1500, 60, 0};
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

}  // namespace
