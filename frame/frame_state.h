// The frame routine's state and hooks, apart from the routine itself: what
// screens, the drawing helpers and the display read of the running frame
// (which screen runs, the frame's parity, its timing) without calling EndFrame.
#pragma once

#include <cstdint>

// GameState values.
constexpr int GAME_STATE_TITLE = 0;
constexpr int GAME_STATE_PLAYING = 1;
constexpr int GAME_STATE_PAUSED = 2;

struct FrameState {
    // Which screen runs: title, a game, or the game paused. Escape opens the
    // pause menu only while a game runs.
    int GameState = GAME_STATE_TITLE;
    // Millis() when the current game started; the pause menu moves it on by
    // the paused time.
    int GameStartTime = 0;
    // Flipped at the end of every EndFrame; on a slow system only frames with
    // parity 0 are presented.
    int FrameParity = 0;
    // Millis() at the end of the previous EndFrame.
    int LastFrameTime = 0;
    // Length of the last frame in ms, measured after presenting.
    int FrameTime = 0;
    // How long the last present took in ms. A software GL copies every
    // pixel to the window there, so the pacing ends that much earlier for
    // the frame to keep its period.
    int PresentTime = 0;
    // Smoothed frame rate.
    int FramesPerSecond = 0;
    // Debug overlay visible (F12).
    int OverlayShown = 1;
    // What the most recent CollectGarbage() gave back.
    int64_t LastCollection = 0;
    // Virtual pointer position sampled once per frame, truncated toward zero.
    int PointerX = 0;
    int PointerY = 0;
};

extern FrameState Frame;

// What the frame routine and the display reach above the frame floor in the
// framework itself (the game's own routines are in the game table). Start-up
// fills the table; an entry left alone does nothing, so
// the frame floor runs (and is tested) on its own.
inline void NoFrameHook() {}

struct FrameHookTable {
    // Tab toggled the settings panel, or Apply was clicked: writes the setup file.
    void (*SaveSettings)() = NoFrameHook;
    // Alt+F4 or the window's close request: the closing screen, which ends the program.
    void (*CloseRequested)() = NoFrameHook;
    // A termination signal: saves what there is to save and ends the program at once.
    void (*Terminate)() = NoFrameHook;
    // Once, after the first display's common assets: the stored scores.
    void (*LoadStoredScores)() = NoFrameHook;
};

extern FrameHookTable FrameHooks;

// True when this frame is shown: not a slow system, or an even frame.
bool FramePresented();
