// The frame routine: the single per-frame service point every screen ends its
// frame with. Floating score texts, framework hot keys, settings panel, debug
// overlay, pointer, pacing to 60 frames per second, music tick, notifications,
// presenting and the frame-rate measure, in that order.
#pragma once

#include "frame/frame_state.h"

#include <cstdint>

// Frames run per second; the pacing period is 1000 / 60 ms less the slack.
constexpr int FRAME_RATE = 60;
// Milliseconds the pacing gives back so a frame never waits a full period.
constexpr int FRAME_SLACK_MS = 2;
// Polls of the pacing wait after which it gives up even if the clock stood still.
constexpr int FRAME_PACING_MAX_POLLS = 100;

// Ends one frame; showPointer 1 draws the pointer image. Returns 0, or the
// pause menu's result (1 continue, 99 quit) in a frame in which it ran.
int EndFrame(int showPointer);

// The frame-rate smoothing: (1000 div frameTime + 2 x previous) div 3.
int SmoothFramesPerSecond(int previous, int frameTime);

// True once the pacing wait may end: at least 1000 / 60 - 2 ms after
// lastFrameTime, less the time the present is expected to take (the last
// one's, at most a period), measured across the 32-bit wrap of Millis().
bool PacingDone(int now, int lastFrameTime, int presentTime = 0);

// Milliseconds from `earlier` to `later` across the 32-bit wrap of Millis().
int MillisSince(int later, int earlier);
