// The player's settings table and the audio drivers on offer. The table holds
// the graphics, frame-skip and audio choices by slot; the setup file reads
// and writes it. It lives on the audio floor because the sound effects and the
// tune read the volumes, and every other reader (display modes, the frame
// routine, the setup file) stands higher.
#pragma once

#include <array>
#include <string>
#include <vector>

// Settings slots; the slots not named stay 0.
constexpr int SETTING_FULLSCREEN = 1;
constexpr int SETTING_WIDESCREEN = 2;
constexpr int SETTING_RENDERER = 3;
constexpr int SETTING_MODE_INDEX = 4;
constexpr int SETTING_SCREEN_WIDTH = 5;
constexpr int SETTING_SCREEN_HEIGHT = 6;
constexpr int SETTING_SLOW_SYSTEM = 7;
constexpr int SETTING_MASTER_VOLUME = 11;
constexpr int SETTING_SOUND_VOLUME = 12;
constexpr int SETTING_MUSIC_VOLUME = 13;
constexpr int SETTING_AUDIO_DRIVER_INDEX = 14;
constexpr int SETTING_SLOTS = 100;

struct SettingsState {
    std::array<int, SETTING_SLOTS> Settings{};
    // The media layer's audio driver names, in its order; AUDIO_DRIVER_INDEX points in here.
    std::vector<std::string> AudioDriverList;
};

extern SettingsState Config;

// A fresh start's settings (an 800 x 600 window, OpenGL, volumes 50) and an
// empty driver list.
void DefaultSettings();
