// The settings panel hook. The panel's drawing and handling come later; until
// then Tab only flips SettingsOpen and the update does nothing.
#include "frame/settings_panel.h"

SettingsPanelState Panel;

void UpdateSettingsPanel() {}
