// Display-mode management: the list of offered modes, the renderer (stepping
// away from OpenGL after an unfinished start), full screen or a window, the
// virtual drawing area by aspect ratio, and reloading everything that lives on
// the display each time it is opened.
#pragma once

#include <array>

constexpr int DISPLAY_MODE_SLOTS = 2500;  // entries 1..2499 of the mode list
constexpr int DISPLAY_RENDERER_OPENGL = 0;
constexpr int DISPLAY_RENDERER_SDL_ACCELERATED = 1;
constexpr int DISPLAY_RENDERER_SDL_SOFTWARE = 2;

// Marker file in the game folder that exists only while a display is opened
// and its assets are loaded.
inline const char* const DISPLAY_CRASH_MARKER = "crash.dat";

struct DisplayModeState {
    // The mode actually opened.
    int DisplayWidth = 800;
    int DisplayHeight = 600;
    // The virtual drawing area every position is given in: 1280 x 960, or
    // 1600 x 900 for 16:9 and 1440 x 900 for 16:10 modes.
    int VirtualWidth = 1280;
    int VirtualHeight = 960;
    int ModeCount = 0;
    std::array<int, DISPLAY_MODE_SLOTS> ModeWidths{};   // entries 1..ModeCount
    std::array<int, DISPLAY_MODE_SLOTS> ModeHeights{};  // entries 1..ModeCount
    // 1 once the first display of the run has shown the splash; from then on a
    // new display closes the old one first.
    int DisplayOpened = 0;
};

extern DisplayModeState Display;

// Rebuilds the mode list from the media layer's modes and resolves the
// requested ScreenWidth x ScreenHeight against it.
void BuildModeList();

// Sets VirtualWidth, VirtualHeight and Widescreen for DisplayWidth x
// DisplayHeight, logs the widescreen line and hands the area to the media layer.
void ChooseVirtualArea();

// Opens the display the settings ask for and reloads all display assets:
// the common assets, runs the engine test, then loads the game's own assets
// through the game table.
void ApplyGraphicsSettings();
