// The closing screen: the one way out of the program. Saves the setup file and
// the scores, shows a still thank-you picture, waits for release then a press,
// and ends the process with status 0.
#pragma once

// Tests made by the release wait before it gives up on held input.
constexpr int CLOSING_RELEASE_TESTS = 120;
// Milliseconds slept after each test of the release wait.
constexpr int CLOSING_RELEASE_SLEEP_MS = 16;
// Milliseconds the press wait yields between tests, so it does not spin a core.
constexpr int CLOSING_PRESS_SLEEP_MS = 1;

struct ClosingState {
    // Tests made by each wait, for whoever wants to know how long it held.
    int ReleaseTests = 0;
    int PressTests = 0;
};

extern ClosingState Closing;

// Reads pending input (the screen presents no frames that would), then true
// while any input the closing screen waits on is held: a key or joystick
// input, mouse button 1 or 2, Alt+F4, or the window's close request.
bool ClosingInputActive();

// Saves, shows the closing picture, waits for release then press, and ends
// the program. Never returns.
[[noreturn]] void ClosingScreen();

// The answer to a termination signal: saves the setup and score files, logs
// the goodbye, and ends the program with status 0 without waiting for a key.
[[noreturn]] void QuitOnSignal();
