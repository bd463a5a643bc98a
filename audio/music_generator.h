// The music generator: turns the pattern store of a song into music one
// section of 64 steps at a time. Each progression (a chord line's worth of
// sections) chooses its chords, instrument variants, silent tracks and one
// pattern per track; each section writes the next 64 steps of every track
// into StepTable. Every choice re-seeds the media layer's random generator
// from the song seed and the place in the song, so a seed always gives the
// same music and one changed choice leaves the others alone.
#pragma once

#include <array>
#include <string>

// The player's tracks and their StepTable rows.
constexpr int MUSIC_TRACK_DRUMS_A = 0;
constexpr int MUSIC_TRACK_DRUMS_B = 1;
constexpr int MUSIC_TRACK_BASS = 2;
constexpr int MUSIC_TRACK_MELODY = 3;
constexpr int MUSIC_TRACK_ACCOMPANY = 4;
constexpr int MUSIC_TRACKS = 5;
constexpr int MUSIC_TRACK_FLAGS = 20;  // TrackMuted and its kin have room for 20 tracks

constexpr int MUSIC_SECTION_STEPS = 64;
constexpr int MUSIC_CHORD_STEPS = 16;     // steps one chord letter lasts
constexpr int MUSIC_STEP_ROW = 70;        // row r of StepTable starts at r x 70
constexpr int MUSIC_STEP_TABLE_SIZE = 1300;

// Salts of the picks of a new progression.
constexpr int MUSIC_SALT_CHORDS = 13;
constexpr int MUSIC_SALT_DRUMS_A = 3;
constexpr int MUSIC_SALT_DRUMS_B = 7;
constexpr int MUSIC_SALT_BASS = 13;
constexpr int MUSIC_SALT_MELODY = 19;
constexpr int MUSIC_SALT_ACCOMPANY = 29;

struct SongState {
    int SongSeed = 0;
    int SongBar = -1;        // section within the progression, from 1; -1 before the first
    int SectionCount = -1;   // sections made so far minus one; -1 before the first
    std::string ChordLine;   // one letter per 16 steps; lasts Len / 4 sections
    std::array<int, 4> VariantChoice{};  // [1] bass, [2] lead, [3] accompaniment sample
    std::array<int, MUSIC_TRACK_FLAGS> TrackMuted{};      // 1: silent this progression
    std::array<int, MUSIC_TRACK_FLAGS> TrackMutedNext{};  // 1: silent in the next one
    std::array<int, MUSIC_TRACK_FLAGS> TrackFill{};       // 1 or 2: enters 16 or 8 steps early
    std::string DrumLineA;
    std::string DrumLineB;
    std::string BassLine;
    std::string MelodyLine;
    std::string AccompanyLine;
    // Rows 0 and 1: drum sound numbers (0 a rest); rows 2-4: note rates (0 a rest).
    std::array<float, MUSIC_STEP_TABLE_SIZE> StepTable{};
};

extern SongState Song;

// A random pattern of group 0, 2, 3 or 4, stretched as the group's rule says.
// A group with no patterns of this song gives the empty text.
std::string PickPattern(int group, int salt);

// A random chord line (never stretched); empty when the song has none.
std::string PickChordLine(int salt);

// Makes the next section: a new progression first when the chord line is
// used up, then 64 steps of every track. An empty pattern gives a silent track.
void GenerateSection();
