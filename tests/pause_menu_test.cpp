// The pause menu through the frame routine: a held Escape in a game opens it,
// the items move and confirm only on fresh inputs, Escape confirms the
// highlighted item, the title scatter stays put, the paused time does not
// count as playing time, and a Quit comes back to the game as 99 (the run's
// Quit record is the runner's test).
#include "controls/bindings.h"
#include "frame/frame.h"
#include "frame/game_info.h"
#include "frame/pause_menu.h"

#include "frame_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PauseMenuWorld : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        Pause = PauseState{};
        GameInfo.WindowTitle = "Ultra Merry Nimble Shrew";
        // Player 1's default buttons: Z and X.
        Controls.ControlBindings[10] = 90;
        Controls.ControlBindings[11] = 88;
        Controls.ControlBindings[0] = KEY_UP;
        Controls.ControlBindings[8] = KEY_DOWN;
        Frame.GameState = GAME_STATE_PLAYING;
    }
    void TearDown() override {
        Pause = PauseState{};
        FrameWorld::TearDown();
    }

    // Key events at frames counted from the frame in which Escape opens the menu.
    void Script(const std::vector<TInputEvent>& events) {
        std::vector<TInputEvent> shifted = events;
        for (TInputEvent& e : shifted) e.frame += FlipCount();
        ScriptInput(shifted);
    }
    static TInputEvent Down(int frame, int key) { return {frame, INPUT_KEY_DOWN, key, 0, 0, 0}; }
    static TInputEvent Up(int frame, int key) { return {frame, INPUT_KEY_UP, key, 0, 0, 0}; }

    // Holds Escape and runs the game frame in which the menu opens. The menu
    // waits, running no frames, for Escape to be let go: the player lets go
    // of the Escape that opened it at once, and of an Escape that confirmed
    // an item a minute later, long after the menu's last frame.
    int OpenMenu() {
        Hold(KEY_ESCAPE);
        const uint32_t now = static_cast<uint32_t>(Millis());
        ScriptInputByClock({{now + 1, Up(0, KEY_ESCAPE)}, {now + 60000, Up(0, KEY_ESCAPE)}});
        return EndFrame(0);
    }

    // The items as drawn: x 138 plain, 158 highlighted.
    std::vector<DrawnText> Items(const std::string& item) { return TextsNamed(item); }
};

TEST_F(PauseMenuWorld, ConfirmingAnItemEndsTheMenuWithItsResult) {
    struct Case {
        const char* name;
        std::vector<TInputEvent> script;
        int result;
        int selection;
    };
    const std::vector<Case> cases = {
        {"Space on Continue", {Down(2, KEY_SPACE)}, PAUSE_RESULT_CONTINUE, 0},
        {"Z on Continue", {Down(2, 90)}, PAUSE_RESULT_CONTINUE, 0},
        {"Down, then X on Quit", {Down(2, KEY_DOWN), Up(3, KEY_DOWN), Down(4, 88)}, PAUSE_RESULT_QUIT, 1},
        {"Up wraps to Quit", {Down(2, KEY_UP), Up(3, KEY_UP), Down(4, KEY_SPACE)}, PAUSE_RESULT_QUIT, 1},
        {"Down twice wraps to Continue",
         {Down(2, KEY_DOWN), Up(3, KEY_DOWN), Down(4, KEY_DOWN), Up(5, KEY_DOWN), Down(6, KEY_SPACE)},
         PAUSE_RESULT_CONTINUE,
         0},
        {"Escape on Continue", {Down(3, KEY_ESCAPE)}, PAUSE_RESULT_CONTINUE, 0},
        {"Escape on Quit", {Down(2, KEY_DOWN), Up(3, KEY_DOWN), Down(4, KEY_ESCAPE)}, PAUSE_RESULT_QUIT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pause.Frames = 0;
        Script(c.script);
        EXPECT_EQ(OpenMenu(), c.result);
        EXPECT_EQ(Pause.Selection, c.selection);
        EXPECT_EQ(Frame.GameState, GAME_STATE_PLAYING);
        // Let go of everything before the next case.
        for (int key : {KEY_SPACE, 90, 88, KEY_UP, KEY_DOWN, KEY_ESCAPE}) PostInput(Up(0, key));
    }
}

TEST_F(PauseMenuWorld, AButtonHeldFromTheGameCountsOnlyAfterItWasLetGo) {
    Hold(KEY_SPACE);
    Script({Up(5, KEY_SPACE), Down(7, KEY_SPACE)});
    EXPECT_EQ(OpenMenu(), PAUSE_RESULT_CONTINUE);
    // An input scripted for frame k is seen from frame k + 1 on: Space is held
    // from the game through frame 5, nothing in frames 6 and 7, and the fresh
    // press confirms in frame 8.
    EXPECT_EQ(Pause.Frames, 8);
}

TEST_F(PauseMenuWorld, HoldingDownMovesTheHighlightOnce) {
    Script({Down(2, KEY_DOWN), Up(9, KEY_DOWN), Down(10, KEY_SPACE)});
    EXPECT_EQ(OpenMenu(), PAUSE_RESULT_QUIT);
}

TEST_F(PauseMenuWorld, DownOnQuitLeavesNothingHighlightedForOneFrame) {
    // Frames 1-2 Continue, 3-4 Quit, 5 neither; Escape at the end of frame 5
    // confirms the Continue that selection has wrapped to.
    Script({Down(2, KEY_DOWN), Up(3, KEY_DOWN), Down(4, KEY_DOWN), Up(5, KEY_DOWN), Down(5, KEY_ESCAPE)});
    ClearHeadlessTexts();
    EXPECT_EQ(OpenMenu(), PAUSE_RESULT_CONTINUE);
    const std::vector<DrawnText> continues = Items("Continue");
    const std::vector<DrawnText> quits = Items("Quit");
    ASSERT_EQ(continues.size(), 5u);
    ASSERT_EQ(quits.size(), 5u);
    const std::vector<int> continueX = {158, 158, 138, 138, 138};
    const std::vector<int> quitX = {138, 138, 158, 158, 138};
    for (size_t frame = 0; frame < 5; frame++) {
        SCOPED_TRACE(frame + 1);
        EXPECT_EQ(continues[frame].x, continueX[frame]);
        EXPECT_EQ(quits[frame].x, quitX[frame]);
        EXPECT_EQ(continues[frame].y, 420);
        EXPECT_EQ(quits[frame].y, 480);
        // Highlighted items are yellow, the others white.
        EXPECT_EQ(continues[frame].b, continueX[frame] == 158 ? 0 : 255);
    }
}

TEST_F(PauseMenuWorld, UpOnContinueHighlightsQuitInTheSameFrame) {
    Script({Down(2, KEY_UP), Down(3, KEY_ESCAPE)});
    ClearHeadlessTexts();
    EXPECT_EQ(OpenMenu(), PAUSE_RESULT_QUIT);
    const std::vector<DrawnText> quits = Items("Quit");
    const std::vector<DrawnText> continues = Items("Continue");
    ASSERT_EQ(quits.size(), 3u);
    ASSERT_EQ(continues.size(), 3u);
    EXPECT_EQ(quits[1].x, 138);
    EXPECT_EQ(quits[2].x, 158);
    EXPECT_EQ(continues[2].x, 138);
}

TEST_F(PauseMenuWorld, TheTitleScatterIsTheSameInEveryFrameAndEveryPause) {
    auto scatterColours = [&]() {
        std::vector<std::vector<int>> frames;
        std::vector<int> colours;
        for (const DrawnText& t : FrameTestTexts()) {
            if (t.text != GameInfo.WindowTitle) continue;
            colours.push_back(t.r * 65536 + t.g * 256 + t.b);
            EXPECT_NEAR(t.alpha, 0.4f, 0.01f);
            if (colours.size() == static_cast<size_t>(PAUSE_SCATTER_ALL)) {
                frames.push_back(colours);
                colours.clear();
            }
        }
        EXPECT_TRUE(colours.empty());
        return frames;
    };
    Script({Down(4, KEY_SPACE)});
    ClearHeadlessTexts();
    EXPECT_EQ(OpenMenu(), PAUSE_RESULT_CONTINUE);
    const std::vector<std::vector<int>> first = scatterColours();
    ASSERT_EQ(first.size(), 5u);
    for (const std::vector<int>& frame : first) EXPECT_EQ(frame, first[0]);
    // Not one colour for all: the copies differ from one another.
    EXPECT_NE(first[0][0], first[0][1]);

    PostInput(Up(0, KEY_SPACE));
    Script({Down(2, KEY_SPACE)});
    ClearHeadlessTexts();
    EXPECT_EQ(OpenMenu(), PAUSE_RESULT_CONTINUE);
    const std::vector<std::vector<int>> second = scatterColours();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0], first[0]);
}

TEST_F(PauseMenuWorld, ThePausedTimeIsAddedToTheGameStartTime) {
    Frame.GameStartTime = 1000;
    const int before = Millis();
    Script({Down(3, KEY_SPACE)});
    EXPECT_EQ(OpenMenu(), PAUSE_RESULT_CONTINUE);
    const int paused = Millis() - before;
    EXPECT_GT(paused, 0);
    // The whole menu, give or take the opening frame's own pacing.
    EXPECT_GE(Frame.GameStartTime, 1000 + paused - 40);
    EXPECT_LE(Frame.GameStartTime, 1000 + paused);
}

TEST_F(PauseMenuWorld, ARunWhoseWindowLosesTheFocusPausesAndTheTitleDoesNot) {
    // On the title screen a lost focus changes nothing, and is not kept for later.
    Frame.GameState = GAME_STATE_TITLE;
    PostInput({0, INPUT_FOCUS_LOST, 0, 0, 0, 0});
    EXPECT_EQ(EndFrame(0), 0);
    EXPECT_EQ(Pause.Frames, 0);
    Frame.GameState = GAME_STATE_PLAYING;
    EXPECT_EQ(EndFrame(0), 0);
    EXPECT_EQ(Pause.Frames, 0);

    // In a run the menu opens as Escape would open it; the player continues.
    Script({Down(3, KEY_SPACE)});
    PostInput({0, INPUT_FOCUS_LOST, 0, 0, 0, 0});
    EXPECT_EQ(EndFrame(0), PAUSE_RESULT_CONTINUE);
    EXPECT_EQ(Pause.Frames, 4);
    EXPECT_EQ(Frame.GameState, GAME_STATE_PLAYING);
}

TEST_F(PauseMenuWorld, EscapeOutsideAGameDoesNotOpenTheMenu) {
    Frame.GameState = GAME_STATE_TITLE;
    Hold(KEY_ESCAPE);
    EXPECT_EQ(EndFrame(0), 0);
    EXPECT_EQ(Pause.Frames, 0);
}

}  // namespace
