// The pause menu: held Escape during a game opens it from the frame routine.
// It shows the frozen game picture turning and pulsing under a fixed scatter
// of window titles, and offers "Continue" and "Quit".
#pragma once

// Results of the menu.
constexpr int PAUSE_RESULT_CONTINUE = 1;
constexpr int PAUSE_RESULT_QUIT = 99;
// Seed of the title scatter, so it comes out the same in every frame and every pause.
constexpr int PAUSE_SCATTER_SEED = 37171650;
// Scattered window titles under the menu box, and in all (the rest lie over it).
constexpr int PAUSE_SCATTER_UNDER = 140;
constexpr int PAUSE_SCATTER_ALL = 180;
// Sleep between two polls while waiting for Escape to be let go.
constexpr int PAUSE_RELEASE_SLEEP_MS = 5;

struct PauseState {
    // Frames the most recent menu ran.
    int Frames = 0;
    // The highlighted item at the end of the most recent frame: 0 "Continue", 1 "Quit".
    int Selection = 0;
};

extern PauseState Pause;

// Runs the pause menu's own frame loop; 1 continue, 99 quit. Called only by
// the frame routine, with GameState paused so its inner frames do not reopen it.
int PauseMenu();
