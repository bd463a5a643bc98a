// Program-wide state of the shell: the settings table, the control bindings,
// the game's names and numbers, and the screen the program is on. Start-up
// fills it with its defaults; every subsystem reads it.
#pragma once

#include <array>
#include <string>
#include <vector>

// Settings slots.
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

// GameState values.
constexpr int GAME_STATE_TITLE = 0;
constexpr int GAME_STATE_PLAYING = 1;
constexpr int GAME_STATE_PAUSED = 2;

struct ProgramState {
    int WeekNumber = 266;
    std::string TitleLine1 = "Ultra Merry";
    std::string TitleLine2 = "Nimble Shrew";
    std::string WindowTitle;
    std::array<int, 100> Settings{};
    std::array<int, 101> ControlBindings{};
    std::vector<std::string> AudioDriverList;
    int DisplayWidth = 800;
    int DisplayHeight = 600;
    int VirtualWidth = 1280;
    int VirtualHeight = 960;
    int GameState = GAME_STATE_TITLE;
    int GameStartTime = 0;
    int Difficulty = 0;
    int OnlineEnabled = 0;
    std::array<float, 3> BackgroundColour{1.0f, 0.0f, 0.2f};
    std::array<float, 3> BackgroundTarget{1.0f, 0.0f, 0.2f};
    std::vector<std::string> CreditsLines;  // first line at index 1
    std::string UserName;
    std::string UserPassword;
    int ActiveField = 0;
    std::string CredentialKey = "7QM24ZT1";
    std::string PlayerName = "Player";
};

extern ProgramState Program;

// The game folder's name: the last three characters of "000" + WeekNumber, then "/".
std::string GameFolderName();
