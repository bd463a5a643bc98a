// The music player: the framework's step sequencer. LoadSong reads a song
// file and starts it, UpdateMusic (called by every EndFrame) plays at most one
// step of the five tracks when one is due, StopSong silences it. Tracks are
// monophonic: each note cuts the track's previous one. The tracks play on
// channel slots 0-4 of SfxChannels (slots 0-19 are the player's). This game
// starts no song, so the tick returns at once on every frame.
#pragma once

#include <string>

constexpr int MUSIC_CHANNEL_SLOTS = 20;      // SfxChannels 0..19 belong to the player
constexpr int MUSIC_FIRST_STEP_MS = 250;     // the first step sounds this long after the start
constexpr float MUSIC_PAN_SPREAD = 0.3f;     // pan of the side tracks after LoadSong

struct MusicPlayerState {
    int SongPlaying = 0;
    int NextStepTime = 0;  // Millis() reading after which the next step is due
    int StepTime = 0;      // ms per step
    int SongStep = -1;     // step 0-63 within the section; -1 before the first
    float PanSpread = 0.0f;
};

extern MusicPlayerState MusicPlayer;

// Reads music/<name>.ini and starts it from `seed` (-1 takes the clock) at
// `stepTime` ms per two steps. A missing file changes nothing but emptying
// the pattern store, so a song that plays keeps playing.
void LoadSong(const std::string& name, int seed, int stepTime);

// Starts the song in the pattern store as LoadSong does once it has read the
// file: for a song file read by its own path.
void StartSong(int seed, int stepTime);

// Plays the next step when it is due; one step per call at most, so after a
// stall the steps catch up one a frame.
void UpdateMusic();

// Stops the song and every channel of the player's slots.
void StopSong();

// The pan of the side tracks (drums, bass, accompaniment), -1..1.
void SetMusicPanSpread(float x);
