// The settings panel that slides down over any screen: the graphics settings
// with Apply, a redefinable button for each of the eight controls of up to
// four players, and the audio column (driver, three volume sliders, the
// joysticks that can be switched on and off). Tab toggles it from any screen;
// it is updated once in every frame.
#pragma once

// SettingsPanelY of the hidden and of the fully shown panel, and its step per frame.
constexpr int PANEL_HIDDEN_Y = -300;
constexpr int PANEL_SHOWN_Y = 20;
constexpr int PANEL_SLIDE_STEP = 32;
// The panel's depth: the shade reaches panel y 300.
constexpr int PANEL_DEPTH = 300;
// Most option labels a toggle row takes.
constexpr int PANEL_OPTION_LABELS = 6;
// Volumes below this become 0, above PANEL_VOLUME_FULL 100.
constexpr int PANEL_VOLUME_OFF = 6;
constexpr int PANEL_VOLUME_FULL = 94;

struct SettingsPanelState {
    // The panel is wanted open; toggled by Tab, cleared by Apply.
    int SettingsOpen = 0;
    // Vertical offset: -300 hidden, 20 fully shown. Every panel position has it added.
    int SettingsPanelY = PANEL_HIDDEN_Y;
    // Players shown in the controls section.
    int ControlPlayers = 4;
    // Button presses since the previous update.
    int LeftClicks = 0;
    int RightClicks = 0;
};

extern SettingsPanelState Panel;

// Slides, draws and handles the panel; called by every EndFrame.
void UpdateSettingsPanel();

// One option row: Settings[slot] shown as an icon (cell iconBase + value) and
// its label, stepped by a left click on the row. Labels not needed are "";
// label0 "AUDIO" takes the audio driver names. 1 when the pointer is over the row.
int OptionToggle(int slot, int x, int y, int iconBase, const char* label0, const char* label1 = "",
                 const char* label2 = "", const char* label3 = "", const char* label4 = "",
                 const char* label5 = "");

// A volume slider at (x, y) showing value; dragging with button 1 moves it.
// Returns the new value (1..99 while dragged), not yet snapped.
int VolumeSlider(int value, int x, int y, const char* label);

// The redefinable button of ControlBindings[slot] at (x, y): the pointer on
// it and any key or joystick input rebinds it, Backspace unbinds it.
void ControlButton(int slot, int x, int y);
