// A monkey at the keyboard and mouse: the whole program on the headless back
// end (title, runs, name entries, the pause menu, the settings panel, closing
// and starting again), fed random keys, typed characters, pointer moves,
// clicks, focus changes and now and then a close request, frame after frame.
// Every record goes through the clock script, so waits that draw no frames
// (for keys to be let go, for a press on the closing screen) get theirs too;
// a press a few seconds ahead, moved on by every frame, ends any wait that
// frames no longer reach. The monkey's own generator picks what it does, so
// a seed gives the same soak every time. Used by the soak test and the soak
// benchmark.
#pragma once

#include "frame/debug_log.h"
#include "frame/engine_test.h"
#include "frame/frame.h"
#include "frame/game_info.h"
#include "frame/settings_panel.h"
#include "game/game_names.h"
#include "game/ores.h"
#include "game/runner.h"
#include "media/media.h"
#include "media/media_internal.h"
#include "scores/name_entry.h"
#include "scores/score_file.h"
#include "shell/closing.h"
#include "shell/startup.h"
#include "shell/title.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// What the monkey saw, by frame (one frame is one EndFrame).
struct MonkeyCounts {
    int frames = 0;
    int titleFrames = 0;
    int playingFrames = 0;
    int pausedFrames = 0;
    int nameEntryFrames = 0;
    int panelFrames = 0;
    int runs = 0;      // name entries begun
    int closings = 0;  // closing screens, each followed by a fresh start
};

// Memory at one moment: the media layer's own tables and the process's
// resident set.
struct MonkeyMemory {
    int64_t tables = 0;
    int64_t resident = 0;
};

struct MonkeyState {
    uint64_t random = 0;
    int targetFrames = 0;
    MonkeyCounts counts;
    bool nameEntryOpen = false;
    // Right after the first start; and once every screen has been drawn and
    // every image has its texture, after the warm-up frames.
    int warmUpFrames = 0;
    MonkeyMemory atStart;
    MonkeyMemory afterWarmUp;
};

inline MonkeyState Monkey;

// The soak ran its frames.
struct MonkeyDone {};

// xorshift64*: the monkey's own numbers, apart from the game's generator.
inline uint32_t MonkeyNext() {
    Monkey.random ^= Monkey.random >> 12;
    Monkey.random ^= Monkey.random << 25;
    Monkey.random ^= Monkey.random >> 27;
    return static_cast<uint32_t>((Monkey.random * 2685821657736338717ULL) >> 32);
}

// A number from 0 to n - 1.
inline int MonkeyBelow(int n) { return static_cast<int>(MonkeyNext() % static_cast<uint32_t>(n)); }

// Records marked with this frame are the press ahead that ends stalled waits.
constexpr int MONKEY_NUDGE = -1;
// How far ahead the nudge lies, in ms.
constexpr uint32_t MONKEY_NUDGE_MS = 4000;
// One frame of the frame routine, in ms.
constexpr uint32_t MONKEY_FRAME_MS = 16;

inline void MonkeyAdd(std::vector<TTimedInput>& script, uint32_t ms, int kind, int code, float x = 0, float y = 0) {
    script.push_back({ms, {0, kind, code, x, y, 0}});
}

// A key pressed now for `frames` frames; with a character typed when it has one.
// A character without a key of its own (a high byte) is typed alone.
inline void MonkeyKey(std::vector<TTimedInput>& script, uint32_t now, int key, int frames, int typed = 0) {
    if (key != 0) MonkeyAdd(script, now, INPUT_KEY_DOWN, key);
    if (typed > 0) MonkeyAdd(script, now, INPUT_CHAR, typed);
    if (key != 0) MonkeyAdd(script, now + MONKEY_FRAME_MS * static_cast<uint32_t>(frames), INPUT_KEY_UP, key);
}

// What the monkey does in one frame, if anything; how likely each thing is
// depends on the screen, so that runs last, names get finished and the
// title is left only now and then.
inline void MonkeyAct(std::vector<TTimedInput>& script, uint32_t now) {
    const bool title = Frame.GameState == GAME_STATE_TITLE && !Monkey.nameEntryOpen;
    const bool playing = Frame.GameState == GAME_STATE_PLAYING;
    // Now and then the program is closed: Escape on the title, the window's
    // close button or Alt+F4 anywhere.
    if (MonkeyBelow(title ? 6000 : 30000) == 0) {
        const int way = MonkeyBelow(3);
        if (way == 0 && title) MonkeyKey(script, now, KEY_ESCAPE, 3);
        else if (way == 1) MonkeyAdd(script, now, INPUT_CLOSE, 0);
        else {
            MonkeyKey(script, now, KEY_LALT, 4);
            MonkeyKey(script, now, KEY_F4, 3);
        }
        return;
    }
    if (MonkeyBelow(4) != 0) return;
    const int roll = MonkeyBelow(100);
    if (roll < 30) {
        // Run: mostly long, so runs get somewhere.
        MonkeyKey(script, now, KEY_RIGHT, playing ? 30 + MonkeyBelow(900) : 1 + MonkeyBelow(20));
    } else if (roll < 45) {
        constexpr int JUMPS[] = {KEY_UP, 'Z', 'X', KEY_DOWN, KEY_LEFT, 'C', 'V'};
        MonkeyKey(script, now, JUMPS[MonkeyBelow(7)], 1 + MonkeyBelow(8));
    } else if (roll < 60) {
        // Typing: letters, digits (which pick the title's tabs), blanks and high bytes.
        const int code = MonkeyBelow(8) == 0 ? 160 + MonkeyBelow(96) : "abcdefghijklmnopqrstuvwxyz 123"[MonkeyBelow(30)];
        const int key = code >= 'a' && code <= 'z' ? code - 32 : code == ' ' ? KEY_SPACE : code < 128 ? code : 0;
        MonkeyKey(script, now, key, 1 + MonkeyBelow(4), code);
    } else if (roll < 66) {
        MonkeyKey(script, now, KEY_BACKSPACE, 1 + MonkeyBelow(3));
    } else if (roll < 71) {
        MonkeyKey(script, now, KEY_RETURN, 1 + MonkeyBelow(5));
    } else if (roll < 74) {
        // Escape pauses a run; on the title it would close, which is rare above.
        if (!title) MonkeyKey(script, now, KEY_ESCAPE, 1 + MonkeyBelow(10));
    } else if (roll < 77) {
        MonkeyKey(script, now, KEY_TAB, 1 + MonkeyBelow(3));
    } else if (roll < 79) {
        MonkeyKey(script, now, MonkeyBelow(2) == 0 ? KEY_F12 : KEY_SHIFT, 1 + MonkeyBelow(3));
    } else if (roll < 90) {
        MonkeyAdd(script, now, INPUT_MOUSE_MOVE, 0, static_cast<float>(MonkeyBelow(800)),
                  static_cast<float>(MonkeyBelow(600)));
    } else if (roll < 98) {
        const int button = 1 + MonkeyBelow(2);
        MonkeyAdd(script, now, INPUT_MOUSE_DOWN, button);
        MonkeyAdd(script, now + MONKEY_FRAME_MS * static_cast<uint32_t>(1 + MonkeyBelow(10)), INPUT_MOUSE_UP, button);
    } else {
        MonkeyAdd(script, now, INPUT_FOCUS_LOST, 0);
        MonkeyAdd(script, now + MONKEY_FRAME_MS * static_cast<uint32_t>(1 + MonkeyBelow(30)), INPUT_FOCUS_GAINED, 0);
    }
}

// The program's resident memory in bytes.
inline int64_t ResidentBytes() {
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

inline MonkeyMemory MonkeyMemoryNow() { return {MemoryInUse(), ResidentBytes()}; }

// Once per frame, first thing in EndFrame: counts the screen, then plans
// this frame's input and moves the nudge on.
inline void MonkeyFrame() {
    UpdateOres();
    MonkeyCounts& counts = Monkey.counts;
    if (++counts.frames >= Monkey.targetFrames) throw MonkeyDone{};
    if (counts.frames == Monkey.warmUpFrames) Monkey.afterWarmUp = MonkeyMemoryNow();
    if (NameEntry.Open && !Monkey.nameEntryOpen) counts.runs++;
    Monkey.nameEntryOpen = NameEntry.Open;
    if (NameEntry.Open) counts.nameEntryFrames++;
    else if (Frame.GameState == GAME_STATE_TITLE) counts.titleFrames++;
    else if (Frame.GameState == GAME_STATE_PLAYING) counts.playingFrames++;
    else counts.pausedFrames++;
    if (Panel.SettingsOpen == 1) counts.panelFrames++;

    const uint32_t now = static_cast<uint32_t>(Millis());
    std::vector<TTimedInput> script;
    for (size_t i = Media.clockScriptNext; i < Media.clockScript.size(); i++)
        if (Media.clockScript[i].event.frame != MONKEY_NUDGE) script.push_back(Media.clockScript[i]);
    MonkeyAct(script, now);
    script.push_back({now + MONKEY_NUDGE_MS, {MONKEY_NUDGE, INPUT_MOUSE_DOWN, 1, 0, 0, 0}});
    script.push_back({now + MONKEY_NUDGE_MS + MONKEY_FRAME_MS, {MONKEY_NUDGE, INPUT_MOUSE_UP, 1, 0, 0, 0}});
    std::stable_sort(script.begin(), script.end(),
                     [](const TTimedInput& a, const TTimedInput& b) { return a.ms < b.ms; });
    ScriptInputByClock(script);
}

// Every quad drawn takes 100 us of virtual time: the engine test gives up at
// its first level, so each start costs a few dozen frames.
constexpr double MONKEY_QUAD_US = 100;

// The display the monkey's setup file asks for: the program draws its whole
// virtual area on it as on any other, and the software rasteriser has next to
// no pixels to fill, so a frame costs what the program itself does in it.
constexpr int MONKEY_DISPLAY_WIDTH = 16;
constexpr int MONKEY_DISPLAY_HEIGHT = 12;

// A data tree for the monkey in `home`: links to the built assets, a setup
// file that picks the monkey's display, and nothing else the program writes.
inline void MonkeyTree(const std::string& home, const std::string& dataDir) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(fs::path(home) / "Files" / "266", error);
    std::FILE* setup = std::fopen((fs::path(home) / "Files" / "Setup.ini").c_str(), "wb");
    if (setup != nullptr) {
        std::fprintf(setup, "Width=%d\r\nHeight=%d\r\n", MONKEY_DISPLAY_WIDTH, MONKEY_DISPLAY_HEIGHT);
        std::fclose(setup);
    }
    fs::create_directory_symlink(fs::path(dataDir) / "Common", fs::path(home) / "Files" / "Common", error);
    for (const auto& entry : fs::directory_iterator(fs::path(dataDir) / "266", error)) {
        const std::string name = entry.path().filename().string();
        if (name == "nuscores.dat" || name == "crash.dat" || name == "nuscores.lock") continue;
        fs::create_symlink(entry.path(), fs::path(home) / "Files" / "266" / name, error);
    }
}

// Starts the program as a fresh process would, in `home` (which holds the
// data tree "Files/"), with the monkey at the controls.
inline void MonkeyStart(const std::string& home) {
    ResetMedia();
    SetHeadlessDisplayModes({{MONKEY_DISPLAY_WIDTH, MONKEY_DISPLAY_HEIGHT, 32, 60},
                             {640, 480, 32, 60},
                             {800, 600, 32, 60},
                             {1280, 720, 32, 60}});
    Startup = StartupState{};
    Startup.DataFolder = (std::filesystem::path(home) / "Files").string() + "/";
    EngineTestData = EngineTestState{};
    SetHeadlessQuadCost(MONKEY_QUAD_US);
    Panel = SettingsPanelState{};
    ScoreFile = ScoreFileState{};
    NameEntry = NameEntryState{};
    Monkey.nameEntryOpen = false;
    DescribeGame();
    StartProgram();
    GameInfo.UpdateFloatingTexts = MonkeyFrame;
}

// Plays `frames` frames from a fresh start in `home`, starting again after
// every closing screen; the soak ends in the middle of whatever screen it
// reached. Memory is taken after the first start and after `warmUpFrames`.
inline MonkeyCounts RunMonkey(const std::string& home, int frames, int warmUpFrames, uint64_t seed) {
    UseHeadlessMedia();
    Monkey = MonkeyState{};
    Monkey.random = seed | 1;
    Monkey.targetFrames = frames;
    Monkey.warmUpFrames = warmUpFrames;
    bool first = true;
    while (true) {
        try {
            MonkeyStart(home);
            if (first) Monkey.atStart = MonkeyMemoryNow();
            first = false;
            TitleScreen();
            ClosingScreen();
        } catch (const THeadlessExit&) {
            Monkey.counts.closings++;
        } catch (const MonkeyDone&) {
            break;
        }
    }
    return Monkey.counts;
}
