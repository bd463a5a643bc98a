// Fuzz target for the song-file reader and what plays it: any bytes as
// "music/fuzz.ini", loaded by LoadSong, then two sections and a bit played
// step by step on the recording driver. Checks that the pattern store and the
// step table stay inside their rules and that the player keeps to its channel
// slots. Built for libFuzzer with clang, and linked with a small replay main
// for the corpus test.
#include "audio/music_generator.h"
#include "audio/music_player.h"
#include "audio/music_samples.h"
#include "audio/settings.h"
#include "audio/song_file.h"
#include "audio/sound_effects.h"
#include "media/media.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The game folder the input is written into, with a trailing slash.
std::string FuzzFolder;

const char* const SAMPLE_FILES[] = {"d1-1.wav", "d1-8.wav", "d2-2.wav", "bass1.wav", "bass2.wav", "lead1.wav",
                                    "accompany1.wav"};

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "song reader or player broke a rule: %s\n", what);
    std::abort();
}

void RemoveFuzzFolder() {
    std::remove((FuzzFolder + "music/fuzz.ini").c_str());
    for (const char* file : SAMPLE_FILES) std::remove((FuzzFolder + "music/" + file).c_str());
    rmdir((FuzzFolder + "music").c_str());
    rmdir(FuzzFolder.c_str());
}

// A short mono 16-bit WAV, so that every track has a sample to cue.
void WriteSample(const std::string& path) {
    const unsigned char wav[] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                 16, 0, 0, 0, 1, 0, 1, 0, 0xE8, 3, 0, 0, 0xD0, 7, 0, 0,
                                 2, 0, 16, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0, 0, 16, 0, 32, 0, 16, 0, 8};
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(wav, 1, sizeof wav, file);
    std::fclose(file);
}

bool KnownStretch(int rule) { return rule >= STRETCH_ALWAYS_TWICE && rule <= STRETCH_SOMETIMES_TWICE; }

void CheckStore() {
    for (int g = 0; g < MUSIC_GROUPS; g++) {
        const size_t group = static_cast<size_t>(g);
        Require(Patterns.PatternCount[group] >= 0 && Patterns.PatternCount[group] <= MUSIC_GROUP_PATTERNS,
                "a pattern count outside 0..998");
        Require(KnownStretch(Patterns.StretchMode[group]), "an unknown stretch rule");
        for (int k = 1; k <= Patterns.PatternCount[group]; k++) {
            const std::string& pattern = Patterns.PatternTable[group * MUSIC_GROUP_STRIDE + static_cast<size_t>(k)];
            Require(pattern.find('"') == std::string::npos, "a quote left in a pattern");
            Require(pattern.find('\n') == std::string::npos, "a line end in a pattern");
        }
    }
}

void CheckSection() {
    Require(Song.SongBar >= 1, "a section outside its progression");
    for (int t = 0; t < MUSIC_TRACKS; t++) {
        for (int k = 0; k < MUSIC_SECTION_STEPS; k++) {
            const float value = Song.StepTable[static_cast<size_t>(t * MUSIC_STEP_ROW + k)];
            if (t <= MUSIC_TRACK_DRUMS_B) {
                Require(value >= 0.0f && value <= 9.0f && value == std::floor(value), "a drum step that is no digit");
            } else {
                Require(std::isfinite(value) && value >= 0.0f && value < 3.0f, "a note rate off the letter table");
            }
        }
    }
    for (int k = 0; k < MUSIC_TRACK_FLAGS; k++) {
        const size_t t = static_cast<size_t>(k);
        Require(Song.TrackMuted[t] == 0 || Song.TrackMuted[t] == 1, "a muted flag that is not 0 or 1");
        Require(Song.TrackFill[t] == 1 || Song.TrackFill[t] == 2, "a fill that is not 1 or 2");
    }
    Require(Song.TrackMuted[0] == 0 || Song.TrackMuted[1] == 0, "both drum tracks silent");
    Require(Song.TrackMuted[2] == 0 || Song.TrackMuted[3] == 0, "bass and melody both silent");
    for (int v = 1; v <= 3; v++) {
        const int choice = Song.VariantChoice[static_cast<size_t>(v)];
        const int variants = SampleBank.SampleVariants[static_cast<size_t>(v)];
        Require(choice >= 0 && choice <= (variants > 0 ? variants : 1), "a variant beyond the samples");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseHeadlessMedia();
    ResetMedia();
    char folder[] = "/tmp/shrew-song-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    FuzzFolder = std::string(folder) + "/";
    std::atexit(RemoveFuzzFolder);
    if (!MakeDirectory(FuzzFolder + "music")) std::abort();
    for (const char* file : SAMPLE_FILES) WriteSample(FuzzFolder + "music/" + file);
    // The player reads relative paths, as in the game folder; the fuzzer's own
    // paths need the old folder back afterwards.
    const std::string previous = CurrentDirectory();
    if (!ChangeDirectory(FuzzFolder)) std::abort();
    LoadMusicSamples();
    ChangeDirectory(previous);
    DefaultSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string songPath = FuzzFolder + "music/fuzz.ini";
    std::FILE* file = std::fopen(songPath.c_str(), "wb");
    if (file == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    Song = SongState{};
    MusicPlayer = MusicPlayerState{};
    SoundEffects = SoundEffectState{};
    SetHeadlessClock(0);
    ClearAudioRecords();
    const std::string previous = CurrentDirectory();
    if (!ChangeDirectory(FuzzFolder)) std::abort();
    LoadSong("fuzz", static_cast<int>(size % 1000), 250);
    ChangeDirectory(previous);
    Require(MusicPlayer.SongPlaying == 1, "an existing song file did not start");
    CheckStore();
    CheckSection();

    // Two sections and the first step of a third, through the player.
    for (int step = 0; step <= 2 * MUSIC_SECTION_STEPS; step++) {
        SetHeadlessClock(static_cast<uint32_t>(MusicPlayer.NextStepTime + 1));
        UpdateMusic();
        if (MusicPlayer.SongStep == 0) CheckSection();
        ClearAudioRecords();
    }
    Require(Song.SectionCount == 2, "a step missed or doubled");
    for (int slot = MUSIC_TRACKS; slot < SFX_CHANNEL_SLOTS; slot++)
        Require(SoundEffects.SfxChannels[static_cast<size_t>(slot)] == 0, "a channel outside the five tracks' slots");
    StopSong();
    for (int slot = 0; slot < MUSIC_CHANNEL_SLOTS; slot++)
        Require(SoundEffects.SfxChannels[static_cast<size_t>(slot)] == 0, "StopSong left a slot");
    return 0;
}
