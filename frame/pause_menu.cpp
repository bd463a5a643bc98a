// The pause menu hook. The menu's own loop comes later; until then a call
// continues the game at once (and the frame routine does not call it).
#include "frame/pause_menu.h"

int PauseMenu() { return 1; }
