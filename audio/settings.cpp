// The settings table's start-up defaults.
#include "audio/settings.h"

// Holds the one settings table and resets it to its start-up values, with every slot not named
// below left at zero.
SettingsState Config;

void DefaultSettings() {
    // Assigning a fresh state first zeroes all 100 slots and empties AudioDriverList, so nothing
    // from earlier settings survives a reset.
    Config = SettingsState{};
    Config.Settings[SETTING_FULLSCREEN] = 0;
    Config.Settings[SETTING_RENDERER] = 0;
    Config.Settings[SETTING_SCREEN_WIDTH] = 800;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 600;
    Config.Settings[SETTING_SLOW_SYSTEM] = 0;
    // With master and music both at 50, SettingsVolume gives 50 x 50 / 100 / 100 = 0.25 of full
    // volume.
    Config.Settings[SETTING_MASTER_VOLUME] = 50;
    Config.Settings[SETTING_SOUND_VOLUME] = 50;
    Config.Settings[SETTING_MUSIC_VOLUME] = 50;
    Config.Settings[SETTING_AUDIO_DRIVER_INDEX] = 0;
}
