// The frame routine: the single per-frame service point every screen ends its
// frame with. Floating score texts, framework hot keys, settings panel, debug
// overlay, pointer, pacing to 60 frames per second, music tick, notifications,
// presenting and the frame-rate measure, in that order.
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

// Frames run per second; the pacing period is 1000 / 60 ms less the slack.
constexpr int FRAME_RATE = 60;
// Milliseconds the pacing gives back so a frame never waits a full period.
constexpr int FRAME_SLACK_MS = 2;
// Polls of the pacing wait after which it gives up even if the clock stood still.
constexpr int FRAME_PACING_MAX_POLLS = 100;

// Ends one frame; showPointer 1 draws the pointer image. Returns 0, or the
// pause menu's result (1 continue, 99 quit) in a frame in which it ran.
int EndFrame(int showPointer);

// True when this frame is shown: not a slow system, or an even frame.
bool FramePresented();

// The frame-rate smoothing: (1000 div frameTime + 2 x previous) div 3.
int SmoothFramesPerSecond(int previous, int frameTime);

// True once the pacing wait may end: at least 1000 / 60 - 2 ms after
// lastFrameTime, less the time the present is expected to take (the last
// one's, at most a period), measured across the 32-bit wrap of Millis().
bool PacingDone(int now, int lastFrameTime, int presentTime = 0);

// Milliseconds from `earlier` to `later` across the 32-bit wrap of Millis().
int MillisSince(int later, int earlier);
