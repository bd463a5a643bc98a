// The settings panel that slides down over any screen: graphics, controls and
// audio, toggled by Tab and updated once in every frame.
#pragma once

struct SettingsPanelState {
    // The panel is wanted open; toggled by Tab, cleared by Apply.
    int SettingsOpen = 0;
    // Vertical offset: -300 hidden, 20 fully shown.
    int SettingsPanelY = -300;
    // Players shown in the controls section.
    int ControlPlayers = 4;
    // Button presses since the previous update.
    int LeftClicks = 0;
    int RightClicks = 0;
};

extern SettingsPanelState Panel;

// Slides, draws and handles the panel; called by every EndFrame.
void UpdateSettingsPanel();
