// What the display, asset and engine-test tests share: every module they touch
// put back to its start, a data tree to load from, the log read back as lines,
// and small valid sound files.
#pragma once

#include "audio/music_samples.h"
#include "audio/settings.h"
#include "frame/assets.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/engine_test.h"
#include "frame/frame.h"
#include "frame/notify.h"
#include "game/game_assets.h"
#include "media/media.h"
#include "temp_tree.h"
#include "program_records.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A TrueType file every test machine has.
inline const char* const SUPPORT_TEST_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Headless media and every module of the display path as a fresh start has
// them, with the settings the start-up defaults give.
inline void ResetDisplayModules() {
    UseHeadlessMedia();
    ResetMedia();
    ClearProgramRecords();
    Config.Settings[SETTING_SCREEN_WIDTH] = 800;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 600;
    Config.Settings[SETTING_MASTER_VOLUME] = 50;
    Config.Settings[SETTING_SOUND_VOLUME] = 50;
    Config.Settings[SETTING_MUSIC_VOLUME] = 50;
    Frame = FrameState{};
    Draw = DrawHelperState{};
    Draw.SpriteLimit[SPRITES_MAIN] = 50000;
    Draw.SpriteLimit[SPRITES_GLOW] = 50000;
    Notices = NotificationState{};
    Display = DisplayModeState{};
    Assets = AssetState{};
    EngineTestData = EngineTestState{};
    GameAssets = GameAssetState{};
    SampleBank = SampleBankState{};
    CloseDebugLog();
    Logging = DebugLogState{};
}

// The display the settings ask for: a small 4:3 window that the headless
// renderer draws quickly.
inline void UseSmallDisplay() {
    SetHeadlessDisplayModes({{160, 120, 32, 60}});
    Config.Settings[SETTING_SCREEN_WIDTH] = 160;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 120;
}

// A machine that carries 2500 sprites and no more: every quad drawn takes
// 6 us of virtual time, so a frame of the engine test's 3000 sprites (drawn
// from the tree's icon sheet, which DisplayTree provides) runs under 58 frames
// a second and 2500 does not. The engine test ends after six
// levels with a main budget of exactly 1000, not a slow system, which keeps
// tests that only need a display quick.
constexpr double SUPPORT_QUICK_QUAD_US = 6;
inline void UseQuickMachine() { SetHeadlessQuadCost(SUPPORT_QUICK_QUAD_US); }
constexpr int SUPPORT_QUICK_LEVELS = 6;

// The data tree of a start: Files/ with the log open, the game folder current,
// and a sheet of 64 white 16 x 16 icons in Common/ for the engine test to draw.
class DisplayTree {
public:
    DisplayTree() {
        TPixmap icon;
        icon.width = 128;
        icon.height = 128;
        icon.pixels.assign(128 * 128 * 4, 255);
        std::filesystem::create_directories(tree.Files() + "Common");
        SavePng(icon, tree.Files() + "Common/icons.png", 6);
        ChangeDirectory(tree.Files());
        OpenDebugLog();
        ChangeDirectory(tree.Game());
    }
    ~DisplayTree() { CloseDebugLog(); }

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

    bool LogHas(const std::string& line) const {
        for (const std::string& l : LogLines())
            if (l == line) return true;
        return false;
    }

    TempTree tree;
};

// A short, valid 8-bit mono WAV file.
inline void WriteTestWav(const std::string& path) {
    const uint32_t samples = 64;
    std::string bytes;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](uint16_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    };
    bytes += "RIFF";
    put32(36 + samples);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    bytes += "data";
    put32(samples);
    for (uint32_t i = 0; i < samples; ++i) bytes += static_cast<char>(i % 2 ? 0xA0 : 0x60);
    TempTree::WriteBytes(path, bytes);
}
