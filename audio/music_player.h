// The music player: ticks the pattern sequencer once per frame.
#pragma once

// Advances the playing song by one frame; called by every EndFrame.
void UpdateMusic();
