// Start-up and the program's top level: program-wide defaults, the log header,
// the setup file, the display and assets, the loading minimum, then the title
// loop and the closing screen.
#pragma once

#include <string>

// Milliseconds loading lasts at least, counted from just before the display opens.
constexpr int STARTUP_MINIMUM_MS = 2500;
// The window's icon in the game folder.
inline const char* const STARTUP_WINDOW_ICON = "icon.png";

struct StartupState {
    // The data tree (the folder holding Common/ and the game folder), with a
    // trailing slash; empty means "Files/" beside the program. The command
    // line sets it; tests point it at a temporary tree.
    std::string DataFolder;
    // --online HOST[:PORT]: the score server; empty leaves the Online tab off.
    std::string OnlineHost;
    int OnlinePort = 80;
    // Millis() just before the display was opened.
    int LoadStart = 0;
};

extern StartupState Startup;

// The whole program: start-up in order, the title screen, then the closing
// screen, which ends the process.
[[noreturn]] void RunProgram();

// Start-up up to "Finished Loading" and the loading minimum, without the
// title loop. RunProgram runs this first; tests run it on the headless back end.
void StartProgram();

// Program-wide tables and lists with their defaults, in every floor's own
// record: the window caption, background tint, credits, screen and display
// size, difficulty, login, player name, settings and control bindings (what a
// fresh start holds before the setup file is read).
void ResetProgramState();

// Points the frame floor's hooks at the framework above it: the setup file,
// the closing screen, the quick end and the stored scores.
void InstallFrameHooks();

// Waits until at least STARTUP_MINIMUM_MS have passed since loadStart, across
// the 32-bit wrap of Millis(). Draws nothing and reads no input.
void WaitLoadingMinimum(int loadStart);
