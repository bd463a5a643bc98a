// The local score file "nuscores.dat" in the game folder: the run history and
// the stored login, kept scrambled between runs.
#pragma once

// Reads the stored runs and login from the game folder (start-up, once).
void LoadScores();

// Writes the runs and login to the game folder (closing screen).
void SaveScores();
