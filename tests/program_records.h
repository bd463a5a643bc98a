// The program-wide records every floor keeps, put back to their first values
// (before start-up's defaults), with the frame floor's hooks pointing where the
// program points them.
#pragma once

#include "audio/settings.h"
#include "controls/bindings.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "frame/game_info.h"
#include "game/game_names.h"
#include "game/runner.h"
#include "scores/login.h"
#include "online/online_scores.h"
#include "scores/name_entry.h"
#include "shell/startup.h"
#include "shell/title.h"

inline void ClearProgramRecords() {
    GameInfo = GameInfoState{};
    DescribeGame();
    Config = SettingsState{};
    Controls.ControlBindings.fill(0);
    const DisplayModeState display;
    Display.DisplayWidth = display.DisplayWidth;
    Display.DisplayHeight = display.DisplayHeight;
    Display.VirtualWidth = display.VirtualWidth;
    Display.VirtualHeight = display.VirtualHeight;
    Frame.GameState = GAME_STATE_TITLE;
    Frame.GameStartTime = 0;
    Title.Difficulty = 0;
    Runner.CurrentScore = 0;
    const DrawHelperState draw;
    Draw.BackgroundColour = draw.BackgroundColour;
    Draw.BackgroundTarget = draw.BackgroundTarget;
    Title.CreditsLines.clear();
    Login = LoginState{};
    Online = OnlineState{};
    NameEntry.PlayerName = NameEntryState{}.PlayerName;
    InstallFrameHooks();
}
