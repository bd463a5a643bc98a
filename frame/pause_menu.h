// The pause menu hook: held Escape during a game opens it from the frame routine.
#pragma once

// Until the menu itself is written, the frame routine does not open it and
// Escape in a game does nothing.
constexpr bool PAUSE_MENU_READY = false;

// Runs the pause menu's own frame loop; 1 continue, 99 quit.
int PauseMenu();
