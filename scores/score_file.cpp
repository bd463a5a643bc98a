// The local score file. Until the score records land, loading and saving have
// nothing to read or write and leave the game folder as it is.
#include "scores/score_file.h"

void LoadScores() {}

void SaveScores() {}
