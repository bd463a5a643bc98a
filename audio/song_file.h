// The sequencer's song files and note letters. A song file (music/<name>.ini
// in the game folder) holds text patterns in five groups: drums, chord lines,
// bass, melody and accompaniment, each with a stretch rule. Reading one fills
// the pattern store the generator picks from. Note letters are a tracker
// keyboard: "q" is the sample's own pitch, the lower row the octave below,
// the upper rows up to 19 semitones above.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Pattern groups.
constexpr int MUSIC_GROUP_DRUMS = 0;
constexpr int MUSIC_GROUP_CHORDS = 1;
constexpr int MUSIC_GROUP_BASS = 2;
constexpr int MUSIC_GROUP_MELODY = 3;
constexpr int MUSIC_GROUP_ACCOMPANY = 4;
constexpr int MUSIC_GROUPS = 5;

// Pattern k (from 1) of group g sits at g x 1000 + k of the table; a group
// keeps at most 998 patterns.
constexpr int MUSIC_GROUP_STRIDE = 1000;
constexpr int MUSIC_GROUP_PATTERNS = 998;
constexpr int MUSIC_PATTERN_SLOTS = MUSIC_GROUPS * MUSIC_GROUP_STRIDE;

// Stretch rules: how often a picked pattern is slowed to half or quarter speed.
constexpr int STRETCH_ALWAYS_TWICE = -2;
constexpr int STRETCH_ALWAYS_ONCE = -1;  // the rule of a group whose file says nothing
constexpr int STRETCH_NEVER = 0;
constexpr int STRETCH_SOMETIMES_ONCE = 1;
constexpr int STRETCH_SOMETIMES_TWICE = 2;

struct PatternStoreState {
    // Texts of earlier songs stay in their slots until overwritten; only the
    // first PatternCount[g] slots of a group belong to the song just read.
    std::array<std::string, MUSIC_PATTERN_SLOTS> PatternTable{};
    std::array<int, MUSIC_GROUPS> PatternCount{};
    std::array<int, MUSIC_GROUPS> StretchMode{STRETCH_ALWAYS_ONCE, STRETCH_ALWAYS_ONCE, STRETCH_ALWAYS_ONCE,
                                              STRETCH_ALWAYS_ONCE, STRETCH_ALWAYS_ONCE};
};

extern PatternStoreState Patterns;

// Empties the store (counts 0, every stretch rule back to its default), then
// reads the song file at `path` into it. False when there is no such file,
// which leaves the store emptied.
bool ReadSongFile(const std::string& path);

// The rate of a note letter, matched without regard to case: 1.0 for "q",
// 0 (a rest) for "z" and for any text that is not one letter of the table.
float NoteRate(std::string_view text);
