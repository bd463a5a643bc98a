// What the frame-routine tests share: every module the frame routine touches
// put back to its start, a data tree with the game folder current and a
// display open at 800 x 600 over the 1280 x 960 virtual area, the texts
// PrintText draws (with their colour and alpha), and the log read back.
#pragma once

#include "audio/sound_effects.h"
#include "controls/bindings.h"
#include "frame/assets.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "frame/notify.h"
#include "frame/settings_panel.h"
#include "game/ores.h"
#include "media/media.h"
#include "media/media_internal.h"
#include "scores/codec.h"
#include "scores/score_file.h"
#include "shell/closing.h"
#include "temp_tree.h"
#include "program_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One text as PrintText drew it.
struct DrawnText {
    std::string text;
    int x = 0;
    int y = 0;
    int r = 0;
    int g = 0;
    int b = 0;
    float alpha = 0;
};

// Every text drawn since the last ResetFrameModules (or ClearHeadlessTexts),
// as the headless back end kept them.
inline std::vector<DrawnText> FrameTestTexts() {
    std::vector<DrawnText> texts;
    for (const THeadlessText& t : HeadlessTexts()) texts.push_back({t.text, t.x, t.y, t.r, t.g, t.b, t.alpha});
    return texts;
}

// The drawn texts equal to `text`, in drawing order.
inline std::vector<DrawnText> TextsNamed(const std::string& text) {
    std::vector<DrawnText> found;
    for (const DrawnText& t : FrameTestTexts())
        if (t.text == text) found.push_back(t);
    return found;
}

inline void ResetFrameModules() {
    UseHeadlessMedia();
    ResetMedia();
    ClearProgramRecords();
    Frame = FrameState{};
    Draw = DrawHelperState{};
    // What start-up gives the main and glow budgets before the engine test.
    Draw.SpriteLimit[SPRITES_MAIN] = 50000;
    Draw.SpriteLimit[SPRITES_GLOW] = 50000;
    KeepHeadlessTexts(true);
    Notices = NotificationState{};
    Ores = OreState{};
    Panel = SettingsPanelState{};
    Assets = AssetState{};
    Controls = ControlState{};
    SoundEffects = SoundEffectState{};
    ScoreFile = ScoreFileState{};
    Codec = CodecState{};
    CloseDebugLog();
}

// A fresh start inside a throw-away data tree: Files/ holds the open log and
// the game folder is current; the display is an 800 x 600 window.
class FrameWorld : public testing::Test {
protected:
    void SetUp() override {
        ResetFrameModules();
        ChangeDirectory(tree.Files());
        OpenDebugLog();
        ChangeDirectory(tree.Game());
        ASSERT_TRUE(OpenDisplay(800, 600, 0, 0));
        Display.DisplayWidth = 800;
        Display.DisplayHeight = 600;
        SetVirtualArea(1280, 960);
    }
    void TearDown() override {
        CloseDebugLog();
        ResetMedia();
    }

    // The log so far, one entry per line, without the CR LF ends.
    std::vector<std::string> LogLines() const {
        std::string bytes = TempTree::ReadBytes(tree.Files() + "Debug.txt");
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) end = bytes.size();
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    // A key pressed and let go before the next frame's checks.
    static void Tap(int key, int times = 1) {
        for (int i = 0; i < times; i++) {
            PostInput({0, INPUT_KEY_DOWN, key, 0, 0, 0});
            PostInput({0, INPUT_KEY_UP, key, 0, 0, 0});
        }
    }
    static void Hold(int key) { PostInput({0, INPUT_KEY_DOWN, key, 0, 0, 0}); }

    TempTree tree;
};
