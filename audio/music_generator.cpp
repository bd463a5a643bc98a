// The section generator. The order of random draws and every seed are part of
// a song: changing one changes the music every seed gives. Leans on the
// pattern store and note letters (song_file), the sample variants found
// (music_samples) and the media layer's random generator.
#include "audio/music_generator.h"

#include "audio/music_samples.h"
#include "audio/song_file.h"
#include "media/media.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

SongState Song;

namespace {

// SongSeed x 1024 + SongBar + SectionCount + salt, wrapping as 32-bit
// arithmetic does, so every seed (the clock's too) has its place.
int PlaceSeed(int salt) {
    const int64_t place = static_cast<int64_t>(Song.SongSeed) * 1024 + Song.SongBar + Song.SectionCount + salt;
    return static_cast<int32_t>(static_cast<uint32_t>(place));
}

// Seeds from the place in the song, skips SectionCount x 4 + salt draws, then
// draws the pattern number. A number outside this song's patterns (a group
// without any draws 0 or 1) gives the empty text, so a pattern of an earlier
// song is never played.
std::string DrawPattern(int group, int salt) {
    assert(group >= 0 && group < MUSIC_GROUPS && "no such pattern group");
    SeedRandom(PlaceSeed(salt));
    const int64_t skipped = static_cast<int64_t>(Song.SectionCount) * 4 + salt;
    for (int64_t i = 0; i < skipped; i++) RandRange(0, 1000);
    const int count = Patterns.PatternCount[static_cast<size_t>(group)];
    const int k = RandRange(1, count);
    if (k < 1 || k > count) return "";
    return Patterns.PatternTable[static_cast<size_t>(group * MUSIC_GROUP_STRIDE + k)];
}

// Every character followed by a space: the pattern at half speed.
std::string Stretched(const std::string& pattern) {
    std::string out;
    out.reserve(pattern.size() * 2);
    for (char c : pattern) {
        out += c;
        out += ' ';
    }
    return out;
}

// Character `position` (from 0) of a pattern that repeats; 0 for an empty one.
char RepeatedChar(const std::string& pattern, int64_t position) {
    if (pattern.empty()) return 0;
    return pattern[static_cast<size_t>(position % static_cast<int64_t>(pattern.size()))];
}

// A drum step: the digit's value, 0 for anything else.
float DrumStep(char c) { return c >= '0' && c <= '9' ? static_cast<float>(c - '0') : 0.0f; }

// A note step: the letter's rate, 0 for a space and for an empty pattern's 0.
float NoteStep(char c) { return c == ' ' ? 0.0f : NoteRate(std::string_view(&c, 1)); }

void StartProgression() {
    for (int k = 1; k <= 3; k++) {
        const size_t v = static_cast<size_t>(k);
        Song.VariantChoice[v] = RandRange(1, SampleBank.SampleVariants[v]);
    }
    Song.SongBar = 1;
    // The chord pick re-seeds: the draws below continue its sequence.
    Song.ChordLine = PickChordLine(MUSIC_SALT_CHORDS);
    for (size_t k = 0; k < MUSIC_TRACK_FLAGS; k++) {
        Song.TrackMuted[k] = Song.TrackMutedNext[k];
        Song.TrackMutedNext[k] = RandRange(0, 1);
        Song.TrackFill[k] = RandRange(1, 2);
    }
    // At least one drum track, and the bass or the melody, always plays.
    if (Song.TrackMuted[MUSIC_TRACK_DRUMS_A] != 0 && Song.TrackMuted[MUSIC_TRACK_DRUMS_B] == 1)
        Song.TrackMuted[static_cast<size_t>(RandRange(MUSIC_TRACK_DRUMS_A, MUSIC_TRACK_DRUMS_B))] = 0;
    if (Song.TrackMuted[MUSIC_TRACK_BASS] != 0 && Song.TrackMuted[MUSIC_TRACK_MELODY] != 0)
        Song.TrackMuted[static_cast<size_t>(RandRange(MUSIC_TRACK_BASS, MUSIC_TRACK_MELODY))] = 0;
    Song.DrumLineA = PickPattern(MUSIC_GROUP_DRUMS, MUSIC_SALT_DRUMS_A);
    Song.DrumLineB = PickPattern(MUSIC_GROUP_DRUMS, MUSIC_SALT_DRUMS_B);
    Song.BassLine = PickPattern(MUSIC_GROUP_BASS, MUSIC_SALT_BASS);
    Song.MelodyLine = PickPattern(MUSIC_GROUP_MELODY, MUSIC_SALT_MELODY);
    Song.AccompanyLine = PickPattern(MUSIC_GROUP_ACCOMPANY, MUSIC_SALT_ACCOMPANY);
}

}  // namespace

std::string PickPattern(int group, int salt) {
    std::string pattern = DrawPattern(group, salt);
    const int f = RandRange(0, 2);
    const int rule = Patterns.StretchMode[static_cast<size_t>(group)];
    if ((rule > 0 && f > 0) || rule < 0) pattern = Stretched(pattern);
    if ((rule == STRETCH_SOMETIMES_TWICE && f == 2) || rule == STRETCH_ALWAYS_TWICE) pattern = Stretched(pattern);
    return pattern;
}

std::string PickChordLine(int salt) { return DrawPattern(MUSIC_GROUP_CHORDS, salt); }

void GenerateSection() {
    SeedRandom(PlaceSeed(0));
    Song.SectionCount += 1;
    Song.SongBar += 1;
    if (Song.ChordLine.empty() || Song.SongBar > static_cast<int64_t>(Song.ChordLine.size()) / 4) StartProgression();

    // Drums restart every section; the melodic lines run on through the
    // sections of a progression.
    const int64_t offset = static_cast<int64_t>(Song.SongBar - 1) * MUSIC_SECTION_STEPS;
    const std::string* const lines[MUSIC_TRACKS] = {&Song.DrumLineA, &Song.DrumLineB, &Song.BassLine,
                                                    &Song.MelodyLine, &Song.AccompanyLine};
    for (int t = 0; t < MUSIC_TRACKS; t++) {
        float* row = Song.StepTable.data() + t * MUSIC_STEP_ROW;
        const std::string& line = *lines[t];
        for (int k = 0; k < MUSIC_SECTION_STEPS; k++) {
            row[k] = t <= MUSIC_TRACK_DRUMS_B ? DrumStep(RepeatedChar(line, k))
                                              : NoteStep(RepeatedChar(line, k + offset));
        }
    }
}
