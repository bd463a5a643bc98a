// The frame routine on the headless back end: the frame-rate measure and the
// pacing wait on the virtual clock (across the 32-bit wrap), the framework hot
// keys, the slow-system frame skipping, the pointer sample and the way out.
#include "audio/settings.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "frame_test_support.h"

#include "frame/pause_menu.h"
#include "frame/screenshot.h"
#include "shell/setup_file.h"

#include <filesystem>
#include <stdexcept>

namespace {

// Runs frames whose own work takes `workMs` on the virtual clock; returns the
// frame rate after each.
std::vector<int> RunFrames(int count, int workMs) {
    std::vector<int> rates;
    for (int i = 0; i < count; i++) {
        SleepMs(workMs);
        EndFrame(0);
        rates.push_back(Frame.FramesPerSecond);
    }
    return rates;
}

int PngCount(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".png") count++;
    return count;
}

using FrameRoutine = FrameWorld;

TEST_F(FrameRoutine, FramesPerSecondSmoothsTowardTheFrameLength) {
    struct Case {
        int frameMs;
        int startRate;
        std::vector<int> rates;
    };
    const Case cases[] = {
        // 1000 div 16 = 62, but the smoothing's truncation settles it at 60.
        {16, 0, {20, 34, 43, 49, 53, 56, 58, 59, 60, 60, 60, 60}},
        // 17 ms frames settle at 56 rising and at 58 falling.
        {17, 0, {19, 32, 40, 46, 50, 52, 54, 55, 56, 56, 56, 56}},
        {17, 60, {59, 58, 58, 58}},
    };
    for (const Case& c : cases) {
        Frame.FramesPerSecond = c.startRate;
        Frame.LastFrameTime = Millis();
        // Frames this long are past the pacing wait, which then adds nothing.
        std::vector<int> rates = RunFrames(static_cast<int>(c.rates.size()), c.frameMs);
        EXPECT_EQ(rates, c.rates) << c.frameMs << " ms from " << c.startRate;
        EXPECT_EQ(Frame.FrameTime, c.frameMs);
    }
}

TEST_F(FrameRoutine, PacingWaitsAFramePeriodUnlessTheFrameIsLate) {
    struct Case {
        uint32_t clock;  // the clock at the end of the previous frame
        int workMs;      // the screen's own drawing
        int frameTime;
        int presentMs = 0;  // what the last present took
    };
    const Case cases[] = {
        {1000, 0, 15},    // 16.67 - 2 ms, rounded up to whole milliseconds
        {1000, 9, 15},
        {1000, 14, 15},
        {1000, 15, 15},   // exactly on time: no sleep
        {1000, 40, 40},   // already late: straight on to the present
        {0x7FFFFFF8u, 0, 15},  // Millis() turns negative during the wait
        {0xFFFFFFF8u, 0, 15},  // Millis() wraps to 0 during the wait
        {0xFFFFFFFFu, 20, 20},
        {1000, 0, 10, 5},  // room left for a 5 ms present (this one takes none)
        {1000, 0, 0, 40},  // a present longer than a period: no waiting
    };
    for (const Case& c : cases) {
        SetHeadlessClock(c.clock);
        Frame.LastFrameTime = Millis();
        Frame.PresentTime = c.presentMs;
        SleepMs(c.workMs);
        EndFrame(0);
        EXPECT_EQ(Frame.FrameTime, c.frameTime) << c.clock << " + " << c.workMs;
        EXPECT_EQ(static_cast<uint32_t>(Frame.LastFrameTime), c.clock + static_cast<uint32_t>(c.frameTime));
    }
}

TEST_F(FrameRoutine, PacingNeverStallsWhenTheClockWasSetBack) {
    // The previous frame ended "in the future": the frame goes straight on
    // instead of waiting for the clock to catch up.
    SetHeadlessClock(5000);
    Frame.LastFrameTime = 900000;
    EndFrame(0);
    EXPECT_EQ(Millis(), 5000);

    EXPECT_FALSE(PacingDone(14, 0));
    EXPECT_TRUE(PacingDone(15, 0));
    EXPECT_TRUE(PacingDone(-1, 0));
    EXPECT_TRUE(PacingDone(INT32_MIN + 14, INT32_MAX));
    EXPECT_FALSE(PacingDone(INT32_MIN + 13, INT32_MAX));
    EXPECT_EQ(MillisSince(INT32_MIN + 5, INT32_MAX), 6);

    // A present that takes 5 ms ends the wait 5 ms sooner; one longer than a
    // period ends it at once; a negative reading changes nothing.
    EXPECT_FALSE(PacingDone(9, 0, 5));
    EXPECT_TRUE(PacingDone(10, 0, 5));
    EXPECT_TRUE(PacingDone(0, 0, 1000));
    EXPECT_FALSE(PacingDone(14, 0, -5));
}

TEST_F(FrameRoutine, TabTogglesThePanelOncePerFrameAndWritesTheSetupFile) {
    const std::string setupPath = tree.Files() + "Setup.ini";
    Tap(KEY_TAB, 3);  // several presses in one frame are one toggle
    EndFrame(0);
    EXPECT_EQ(Panel.SettingsOpen, 1);
    ASSERT_TRUE(TempTree::Exists(setupPath));
    EXPECT_EQ(CurrentDirectory(), tree.Game());

    std::filesystem::remove(setupPath);
    EndFrame(0);
    EXPECT_EQ(Panel.SettingsOpen, 1);
    EXPECT_FALSE(TempTree::Exists(setupPath)) << "written without a Tab";

    Tap(KEY_TAB);
    EndFrame(0);
    EXPECT_EQ(Panel.SettingsOpen, 0);
    EXPECT_TRUE(TempTree::Exists(setupPath)) << "closing the panel writes the file too";
}

TEST_F(FrameRoutine, F12TogglesTheOverlayWithTheSpriteBudgets) {
    Frame.OverlayShown = 0;
    Draw.SpriteLimit[SPRITES_PARTICLES] = 250;
    Tap(KEY_F12, 2);
    Draw.SpritesDrawn[SPRITES_MAIN] = 7;
    EndFrame(0);
    EXPECT_EQ(Frame.OverlayShown, 1);
    struct Line {
        std::string text;
        int y;
    };
    const Line lines[] = {
        {"Collection : " + Str(Frame.LastCollection), 40},
        {"Drawn Images : 7/50000", 80},
        {"Drawn Glow : 0/50000", 100},
        {"Drawn Particles : 0/250", 120},
        {"Hit F12 to remove this", 150},
    };
    for (const Line& line : lines) {
        std::vector<DrawnText> found = TextsNamed(line.text);
        ASSERT_EQ(found.size(), 1u) << line.text;
        EXPECT_EQ(found[0].x, 2);
        EXPECT_EQ(found[0].y, line.y) << line.text;
        EXPECT_EQ(found[0].r + found[0].g + found[0].b, 3 * 255) << "the overlay is white";
    }

    ClearHeadlessTexts();
    Tap(KEY_F12);
    EndFrame(0);
    EXPECT_EQ(Frame.OverlayShown, 0);
    EXPECT_TRUE(TextsNamed("Hit F12 to remove this").empty());
}

TEST_F(FrameRoutine, F11SavesAPictureOfTheDisplay) {
    Tap(KEY_F11);
    EndFrame(0);
    EXPECT_EQ(PngCount(tree.Files()), 1);
    ASSERT_EQ(Notices.Notifications.size(), 1u);
    EXPECT_EQ(Notices.Notifications.front().txt, "Saved Screenshot");
    EXPECT_EQ(CurrentDirectory(), tree.Game());
}

TEST_F(FrameRoutine, SlowSystemPresentsAndDrawsEverySecondFrame) {
    Config.Settings[SETTING_SLOW_SYSTEM] = 1;
    int flips = FlipCount();
    std::vector<int> presented;
    std::vector<int> sprites;
    for (int i = 0; i < 4; i++) {
        presented.push_back(FramePresented() ? 1 : 0);
        BeginFrame(1);
        DrawSprite(0, 0, 0, 0, SPRITES_MAIN);
        DrawGlowSprite(0, 0, 0, 0, 0, 1, 1);
        sprites.push_back(Draw.SpritesDrawn[SPRITES_MAIN] + Draw.SpritesDrawn[SPRITES_GLOW]);
        EndFrame(0);
        EXPECT_EQ(Frame.FrameParity, (i + 1) % 2);
    }
    EXPECT_EQ(presented, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(sprites, (std::vector<int>{3, 0, 3, 0}));
    EXPECT_EQ(FlipCount() - flips, 2);

    // Off again: every frame is presented whatever the parity.
    Config.Settings[SETTING_SLOW_SYSTEM] = 0;
    Frame.FrameParity = 1;
    EXPECT_TRUE(FramePresented());
}

TEST_F(FrameRoutine, SlowSystemTakesAnF11OfASkippedFrameInTheNextFrame) {
    Config.Settings[SETTING_SLOW_SYSTEM] = 1;
    EndFrame(0);
    ASSERT_EQ(Frame.FrameParity, 1);
    Tap(KEY_F11);
    EndFrame(0);
    EXPECT_EQ(PngCount(tree.Files()), 0);
    EndFrame(0);
    EXPECT_EQ(PngCount(tree.Files()), 1);
}

TEST_F(FrameRoutine, PointerIsSampledOncePerFrameInVirtualUnits) {
    // 800 x 600 window pixels over 1280 x 960 virtual units: a factor of 1.6.
    PostInput({0, INPUT_MOUSE_MOVE, 0, 400.7f, 299.9f, 0});
    EXPECT_EQ(Frame.PointerX, 0);
    EndFrame(1);
    EXPECT_EQ(Frame.PointerX, 641);
    EXPECT_EQ(Frame.PointerY, 479);
    EXPECT_TRUE(MouseOver(640, 478, 2, 2));
}

// A white 8 x 8 sheet of 16 x 16 cells, loaded as the smooth icons.
void LoadWhiteIcons(const std::string& folder) {
    TPixmap sheet;
    sheet.width = sheet.height = 128;
    sheet.pixels.assign(128 * 128 * 4, 255);
    std::string path = folder + "icons.png";
    ASSERT_TRUE(SavePng(sheet, path, 1));
    SetAutoMidHandle(true);
    Assets.IconsSmooth = LoadAnimImageFile(path, 16, 16, 0, 64, 3);
    ASSERT_NE(Assets.IconsSmooth, 0);
}

TEST_F(FrameRoutine, PointerIsDrawnWhenAskedOrWhileThePanelIsOpen) {
    LoadWhiteIcons(tree.Files());
    Frame.OverlayShown = 0;
    struct Case {
        int showPointer;
        int panelOpen;
        bool drawn;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {1, 1, true}};
    for (const Case& c : cases) {
        Panel.SettingsOpen = c.panelOpen;
        MoveVirtualPointer(640, 480);
        Cls();
        EndFrame(c.showPointer);
        // The 24 x 24 pointer hangs below and right of the pointer position:
        // window pixels 400..415 at the factor 1.6.
        TPixmap inside = GrabPixmap(405, 305, 1, 1);
        TPixmap before = GrabPixmap(397, 297, 1, 1);
        ASSERT_EQ(inside.width, 1);
        EXPECT_EQ(inside.pixels[0], c.drawn ? 255 : 0) << c.showPointer << "," << c.panelOpen;
        EXPECT_EQ(before.pixels[0], 0);
    }
}

class FrameLeaving : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        Closing = ClosingState{};
    }
    void TearDown() override {
        Closing = ClosingState{};
        FrameWorld::TearDown();
    }
};

TEST_F(FrameLeaving, AltF4OrTheCloseButtonRunsTheClosingScreen) {
    struct Case {
        std::vector<int> held;
        bool closeButton;
        bool leaves;
    };
    const Case cases[] = {
        {{KEY_LALT, KEY_F4}, false, true},
        {{KEY_RALT, KEY_F4}, false, true},
        {{}, true, true},
        {{KEY_F4}, false, false},
        {{KEY_LALT}, false, false},
    };
    for (const Case& c : cases) {
        ResetMedia();
        ASSERT_TRUE(OpenDisplay(800, 600, 0, 0));
        for (int key : c.held) Hold(key);
        // The closing screen waits for a press: a key a second later ends it.
        ScriptInputByClock({{static_cast<uint32_t>(Millis() + 1000), {0, INPUT_KEY_DOWN, 'A', 0, 0, 0}}});
        if (c.closeButton) PostInput({0, INPUT_CLOSE, 0, 0, 0, 0});
        int status = -1;
        try {
            EndFrame(0);
        } catch (const THeadlessExit& ended) {
            status = ended.status;
        }
        EXPECT_EQ(status, c.leaves ? 0 : -1) << c.held.size() << " keys, close " << c.closeButton;
        if (c.leaves) {
            EXPECT_FALSE(DisplayIsOpen());
        }
    }
}

}  // namespace
