// The title screen under test: runs TitleScreen on the headless back end
// with its game replaced by a recorder, logs every text it draws with font,
// colour and clock, and posts scripted input after chosen passes.
#pragma once

#include "audio/settings.h"
#include "controls/bindings.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "scores/login.h"
#include "online/online_scores.h"
#include "shell/title.h"

#include "frame_test_support.h"
#include "game/game_assets.h"
#include "game/runner.h"
#include "scores/hiscores.h"
#include "scores/score_file.h"
#include "shell/startup.h"
#include "program_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One text as the title screen drew it, with the pass that drew it.
struct TitleText : THeadlessText {
    int pass = 0;
};

// What the screen did; the hooks below are plain functions, so they share it.
struct TitleLog {
    // Title.Passes at each Flip, by the Flip count it brought.
    std::map<int, int> passAtFlip;
    // Title.Passes at each game start.
    std::vector<int> games;
    std::vector<int> gameStates;
    // Difficulty and tab at the end of every pass (index pass - 1).
    std::vector<int> difficulties;
    std::vector<int> tabs;
    // Input records posted after the pass of the key, before its Escape test.
    std::map<int, std::vector<TInputEvent>> afterPass;
    // Posted when a game starts.
    std::vector<TInputEvent> atGame;
    // Passes after which the test gives up and leaves.
    int passLimit = 400;
    // The window's pixels after this pass's frame was shown.
    int grabPass = 0;
    TPixmap grabbed;
};

inline TitleLog Log;

inline void RecordGame() {
    Log.games.push_back(Title.Passes);
    Log.gameStates.push_back(Frame.GameState);
    for (const TInputEvent& e : Log.atGame) PostInput(e);
}

// At the end of every Flip; a title pass ends with one, so the screen is
// watched pass by pass. A pass that has already been watched (the frames of
// the engine test inside Apply) is not watched again.
inline void WatchPass() {
    const bool newPass = Log.passAtFlip.empty() || Log.passAtFlip.rbegin()->second != Title.Passes;
    Log.passAtFlip[FlipCount()] = Title.Passes;
    if (!newPass || Title.Passes == 0) return;
    if (Title.Passes == Log.grabPass) Log.grabbed = GrabPixmap(0, 0, Display.DisplayWidth, Display.DisplayHeight);
    Log.difficulties.push_back(Title.Difficulty);
    Log.tabs.push_back(Title.Tab);
    auto it = Log.afterPass.find(Title.Passes);
    if (it != Log.afterPass.end())
        for (const TInputEvent& e : it->second) PostInput(e);
    // A screen that never leaves would hold the test forever: press and let
    // go of Escape in turn.
    if (Title.Passes > Log.passLimit)
        PostInput({0, Title.Passes % 2 == 0 ? INPUT_KEY_DOWN : INPUT_KEY_UP, KEY_ESCAPE, 0, 0, 0});
}

inline TInputEvent Press(int key) { return {0, INPUT_KEY_DOWN, key, 0, 0, 0}; }
inline TInputEvent Release(int key) { return {0, INPUT_KEY_UP, key, 0, 0, 0}; }

inline constexpr int KEY_W = 87;
inline constexpr int KEY_S = 83;

class TitleWorld : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        Title = TitleState{};
        ResetProgramState();
        Display.DisplayWidth = 800;
        Display.DisplayHeight = 600;
        Hiscores = HiscoreState{};
        ScoreFile = ScoreFileState{};
        Log = TitleLog{};
        ClearHeadlessTexts();
        GameInfo.PlayGame = RecordGame;
        SetHeadlessFlipWatch(WatchPass);
    }
    void TearDown() override {
        Title = TitleState{};
        Log = TitleLog{};
        ClearHeadlessTexts();
        FrameWorld::TearDown();
    }

    // Runs the screen with Escape pressed after `lastPass`.
    void RunTitle(int lastPass) {
        Log.afterPass[lastPass].push_back(Press(KEY_ESCAPE));
        TitleScreen();
    }

    // The texts drawn equal to `text`, each with the pass that drew it: the
    // one whose Flip came next.
    static std::vector<TitleText> Texts(const std::string& text) {
        std::vector<TitleText> found;
        for (const THeadlessText& t : HeadlessTexts()) {
            if (t.text != text) continue;
            const auto flip = Log.passAtFlip.upper_bound(t.flip);
            const int pass = flip == Log.passAtFlip.end() ? Title.Passes : flip->second;
            TitleText drawn;
            static_cast<THeadlessText&>(drawn) = t;
            drawn.pass = pass;
            found.push_back(drawn);
        }
        return found;
    }
};
