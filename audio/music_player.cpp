// The music player hook. The sequencer comes later; this game starts no song,
// so the per-frame tick has nothing to do yet.
#include "audio/music_player.h"

void UpdateMusic() {}
