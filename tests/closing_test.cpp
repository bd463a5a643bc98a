// The closing screen on the virtual clock: what it saves and logs before it
// shows anything, the one still picture, the release wait (at most 120 tests
// 16 ms apart) and the press wait, and the exit with status 0.
#include "audio/settings.h"
#include "shell/closing.h"

#include "controls/bindings.h"
#include "frame/assets.h"
#include "frame/debug_log.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "media/media.h"
#include "shell/setup_file.h"
#include "shell/startup.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the scripted player does during the waits, keyed by milliseconds since
// the closing screen began; the waits pump events as they test, and the
// headless clock script delivers each input once its time has come.
struct TimedInput {
    int at;
    TInputEvent event;
};

class ClosingTest : public testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        ResetProgramState();
        SetupFile = SetupFileState{};
        Closing = ClosingState{};
        Frame = FrameState{};
        Draw = DrawHelperState{};
        Assets = AssetState{};
        Config.AudioDriverList = {"Null"};
        ASSERT_TRUE(ChangeDirectory(tree.Files()));
        OpenDebugLog();
        LogLine("Loading");
        ASSERT_TRUE(ChangeDirectory(tree.Game()));
        // No frame pacing: the one picture is shown without moving the clock.
        ASSERT_TRUE(OpenDisplay(800, 600, 0, 0));
        SetVirtualArea(1280, 960);
    }
    void TearDown() override {
        CloseDebugLog();
        Closing = ClosingState{};
        ResetMedia();
    }

    // Runs the closing screen with the player's script; the exit status.
    int RunClosing(const std::vector<TimedInput>& inputs) {
        start = Millis();
        std::vector<TTimedInput> script;
        for (const TimedInput& input : inputs)
            script.push_back({static_cast<uint32_t>(start + input.at), input.event});
        ScriptInputByClock(script);
        try {
            ClosingScreen();
        } catch (const THeadlessExit& exited) {
            return exited.status;
        }
        return -1;
    }

    int Elapsed() const { return Millis() - start; }

    // Millis() as the closing screen began; the script's times count from there.
    int start = 0;
    TempTree tree;
};

TEST_F(ClosingTest, SavesLogsClosesAndExitsWithStatusZero) {
    Config.Settings[SETTING_SCREEN_WIDTH] = 1024;
    const int flipsBefore = FlipCount();
    EXPECT_EQ(RunClosing({{0, {0, INPUT_KEY_DOWN, 'A'}}}), 0);

    EXPECT_NE(TempTree::ReadBytes(tree.Files() + "Setup.ini").find("\r\nWidth=1024\r\n"), std::string::npos);
    EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Debug.txt"),
              "Loading\r\nClosing Up\r\n\r\nBye!\r\n\r\nPlay again, soon!!\r\n");
    EXPECT_EQ(Logging.DebugLog, 0) << "the log is closed";
    EXPECT_FALSE(DisplayIsOpen());
    EXPECT_EQ(FlipCount(), flipsBefore + 1) << "the picture is presented once and never redrawn";
}

TEST_F(ClosingTest, EscapeStillHeldIsWaitedOutThenAnotherPressEnds) {
    // Escape left the title screen and is still down as the picture appears.
    PostInput({0, INPUT_KEY_DOWN, KEY_ESCAPE});
    EXPECT_EQ(RunClosing({{500, {0, INPUT_KEY_UP, KEY_ESCAPE}}, {1500, {0, INPUT_KEY_DOWN, KEY_SPACE}}}), 0);
    // Tests at 0, 16, ... 512 ms: the one at 512 finds Escape released.
    EXPECT_EQ(Closing.ReleaseTests, 33);
    EXPECT_EQ(Elapsed(), 1500) << "the press wait ends as soon as the key goes down";
}

TEST_F(ClosingTest, InputHeldThroughTheWholeReleaseWaitEndsRightAfterIt) {
    PostInput({0, INPUT_KEY_DOWN, KEY_ESCAPE});
    EXPECT_EQ(RunClosing({}), 0);
    EXPECT_EQ(Closing.ReleaseTests, CLOSING_RELEASE_TESTS);
    EXPECT_EQ(Closing.PressTests, 1);
    EXPECT_EQ(Elapsed(), CLOSING_RELEASE_TESTS * CLOSING_RELEASE_SLEEP_MS);
}

struct HeldCase {
    const char* name;
    std::vector<TInputEvent> held;
    int releaseTests;
};

TEST_F(ClosingTest, WhatCountsAsHeldInput) {
    const std::vector<HeldCase> cases = {
        {"nothing", {}, 1},
        {"a letter", {{0, INPUT_KEY_DOWN, 'Q'}}, CLOSING_RELEASE_TESTS},
        {"mouse button 1", {{0, INPUT_MOUSE_DOWN, 1}}, CLOSING_RELEASE_TESTS},
        {"mouse button 2", {{0, INPUT_MOUSE_DOWN, 2}}, CLOSING_RELEASE_TESTS},
        {"the middle button does not count", {{0, INPUT_MOUSE_DOWN, 3}}, 1},
        {"left Alt with F4", {{0, INPUT_KEY_DOWN, KEY_LALT}, {0, INPUT_KEY_DOWN, KEY_F4}}, CLOSING_RELEASE_TESTS},
        // F12 hides every other key, but Alt+F4 is tested on its own.
        {"F12 hides a held key", {{0, INPUT_KEY_DOWN, KEY_F12}, {0, INPUT_KEY_DOWN, KEY_ESCAPE}}, 1},
        {"F11 with right Alt and F4",
         {{0, INPUT_KEY_DOWN, KEY_F11}, {0, INPUT_KEY_DOWN, KEY_RALT}, {0, INPUT_KEY_DOWN, KEY_F4}},
         CLOSING_RELEASE_TESTS},
        // The close request answers once, so it holds the wait for one test.
        {"the window's close button", {{0, INPUT_CLOSE}}, 2},
        {"a joystick button", {{0, INPUT_JOY_BUTTON_DOWN, 3, 0, 0, 0}}, CLOSING_RELEASE_TESTS},
    };
    for (const HeldCase& c : cases) {
        ResetMedia();
        SetHeadlessJoysticks({{"Pad", 8, 2}});
        // Start-up records the joysticks the closing screen listens to.
        ScanJoysticks();
        ASSERT_TRUE(OpenDisplay(800, 600, 0, 0));
        for (const TInputEvent& e : c.held) PostInput(e);
        // Whatever is still held gives way to one plain key press later on.
        const int status = RunClosing({{5000, {0, INPUT_FOCUS_LOST}}, {5000, {0, INPUT_KEY_DOWN, 'P'}},
                                       {5000, {0, INPUT_MOUSE_UP, 1}}, {5000, {0, INPUT_MOUSE_UP, 2}},
                                       {5000, {0, INPUT_JOY_BUTTON_UP, 3}}});
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_EQ(Closing.ReleaseTests, c.releaseTests) << c.name;
    }
}

TEST_F(ClosingTest, ACloseRequestEndsThePressWait) {
    EXPECT_EQ(RunClosing({{800, {0, INPUT_CLOSE}}}), 0);
    EXPECT_EQ(Closing.ReleaseTests, 1);
    EXPECT_EQ(Elapsed(), 800);
}

// Ctrl+C, a session's SIGTERM or a closed terminal: the next frame saves and
// ends the program with status 0, without the closing screen's waits.
class TerminationTest : public ClosingTest {
protected:
    void SetUp() override {
        ClosingTest::SetUp();
        InstallFrameHooks();
        CatchTerminationSignals();
    }
    void TearDown() override {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
        ClosingTest::TearDown();
    }
    int RunFrame() {
        try {
            EndFrame(0);
        } catch (const THeadlessExit& exited) {
            return exited.status;
        }
        return -1;
    }
};

TEST_F(TerminationTest, ASignalSavesAndEndsAtTheNextFrameWithoutWaiting) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // A fresh start: the media layer (which closes the log's stream), the log, the display.
        ResetMedia();
        ChangeDirectory(tree.Files());
        OpenDebugLog();
        ChangeDirectory(tree.Game());
        ASSERT_TRUE(OpenDisplay(800, 600, 0, 0));
        std::filesystem::remove(tree.Files() + "Setup.ini");
        EXPECT_EQ(RunFrame(), -1) << "no signal, no end";
        // Escape is held, as it often is: nothing waits for it to be let go.
        PostInput({0, INPUT_KEY_DOWN, KEY_ESCAPE});
        std::raise(signal);
        const int before = Millis();
        EXPECT_EQ(RunFrame(), 0);
        EXPECT_LE(Millis() - before, 20) << "one frame's pacing and no more";
        EXPECT_TRUE(TempTree::Exists(tree.Files() + "Setup.ini"));
        EXPECT_TRUE(TempTree::Exists(tree.Game() + "nuscores.dat"));
        EXPECT_FALSE(DisplayIsOpen());
        const std::string log = TempTree::ReadBytes(tree.Files() + "Debug.txt");
        EXPECT_NE(log.find("Closing Up\r\n\r\nBye!\r\n"), std::string::npos);
    }
}

TEST_F(TerminationTest, ASignalEndsTheClosingScreensWaits) {
    // The close button brought up the closing screen; a key is held, and then
    // the session ends.
    PostInput({0, INPUT_KEY_DOWN, 'K'});
    std::raise(SIGTERM);
    EXPECT_EQ(RunClosing({}), 0);
    EXPECT_EQ(Closing.ReleaseTests, 0);
    EXPECT_LE(Elapsed(), CLOSING_PRESS_SLEEP_MS);
}

TEST_F(ClosingTest, AnUnwritableFolderStillEndsTheProgram) {
    // Neither the setup file nor the scores can be written.
    SetHeadlessFileFaults({}, {"Setup.ini", "nuscores.dat"});
    EXPECT_EQ(RunClosing({{0, {0, INPUT_KEY_DOWN, 'A'}}}), 0);
    EXPECT_FALSE(TempTree::Exists(tree.Files() + "Setup.ini"));
    EXPECT_EQ(CurrentDirectory(), tree.Game());
}

}  // namespace
