// The step player. Each due step reads one column of the generator's step
// table and plays it on the five tracks, each on its own channel slot: a note
// stops the track's previous channel and starts on a fresh one, set up pan
// first, then rate, then volume. Near the end of a progression the tracks
// that come in with the next one enter early. Leans on the generator, the
// samples, the effect module's channel slots and volume product, and the
// media layer's clock and channels.
#include "audio/music_player.h"

#include "audio/music_generator.h"
#include "audio/music_samples.h"
#include "audio/settings.h"
#include "audio/song_file.h"
#include "audio/sound_effects.h"
#include "media/media.h"

#include <cstddef>
#include <cstdint>

MusicPlayerState MusicPlayer;

namespace {

// The end flag's values: no fill, fill 1 tracks enter, every waiting track enters.
constexpr int FILL_NONE = 0;
constexpr int FILL_FIRST = 1;
constexpr int FILL_ALL = 2;

// How each track sounds: its samples' first slot (drums A 1-8, drums B 11-18,
// then the variants of bass 21-28, lead 31-38 and accompaniment 41-48), which
// side of PanSpread it stands (0: the pan is left alone), whether the note
// sets a rate, and its share of the music volume.
struct TrackSound {
    int sampleBase;
    float panSide;
    bool setsRate;
    float volumeShare;
};
constexpr TrackSound TRACK_SOUNDS[MUSIC_TRACKS] = {
    {0, 1.0f, false, 1.0f},   // drums A
    {10, -1.0f, false, 1.0f}, // drums B
    {20, -1.0f, true, 1.0f},  // bass
    {30, 0.0f, true, 1.0f},   // melody, in the centre
    {40, 1.0f, true, 0.5f},   // accompaniment
};

// Sums on the millisecond clock wrap as its 32-bit count does.
int WrapMillis(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// Whether the clock has passed `time`, read across the counter's wrap.
bool ClockPassed(int time) {
    return static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(Millis())) < 0;
}

// The end flag: 2 from the last half chord of the progression on, 1 from its
// last chord on, else 0. With chord lines a multiple of 4 long that is 2 for
// the last 8 steps of a progression and 1 for the 8 before them.
int EndFlag() {
    const int64_t length = static_cast<int64_t>(Song.ChordLine.size());
    const int64_t bar = Song.SongBar - 1;
    int flag = FILL_NONE;
    if (MusicPlayer.SongStep / 8 + bar * 8 >= 2 * length - 1) flag = FILL_ALL;
    const int64_t chord = MusicPlayer.SongStep / MUSIC_CHORD_STEPS + bar * 4;
    if (chord >= length - 1 && flag == FILL_NONE) flag = FILL_FIRST;
    return flag;
}

// The rate of the chord letter under the current step; 0 past the line's end.
float ChordRate() {
    const int64_t chord = MusicPlayer.SongStep / MUSIC_CHORD_STEPS + static_cast<int64_t>(Song.SongBar - 1) * 4;
    if (chord < 0 || chord >= static_cast<int64_t>(Song.ChordLine.size())) return 0.0f;
    return NoteRate(std::string_view(Song.ChordLine).substr(static_cast<size_t>(chord), 1));
}

bool TrackSilent(int track, int endFlag) {
    const size_t t = static_cast<size_t>(track);
    if (Song.TrackMuted[t] == 0) return false;
    // A track that plays in the next progression comes in early.
    if (Song.TrackMutedNext[t] != 0) return true;
    const bool entering = (endFlag == FILL_FIRST && Song.TrackFill[t] == 1) || endFlag == FILL_ALL;
    return !entering;
}

// Starts `sample` on a fresh channel in the track's slot, cutting the note
// before it, and sets it up: pan, then rate, then volume.
void PlayNote(int track, int sample, float rate, float volume) {
    const TrackSound& sound = TRACK_SOUNDS[track];
    int& slot = SoundEffects.SfxChannels[static_cast<size_t>(track)];
    if (slot != 0 && Playing(slot)) Stop(slot);
    slot = AllocChannel();
    Cue(sample, slot);
    if (sound.panSide != 0.0f) SetPan(slot, sound.panSide * MusicPlayer.PanSpread);
    if (sound.setsRate) SetRate(slot, rate);
    SetVolume(slot, volume * sound.volumeShare);
    SetPaused(slot, false);
}

// One step of one track. A rest, an empty sample slot or a note whose chord
// letter has no rate (so its rate is 0) plays nothing and leaves the note
// before it ringing.
void PlayTrackStep(int track, float chordRate, float volume) {
    const float value = Song.StepTable[static_cast<size_t>(track * MUSIC_STEP_ROW + MusicPlayer.SongStep)];
    int number = 0;
    float rate = 1.0f;
    if (track <= MUSIC_TRACK_DRUMS_B) {
        number = Trunc(value);
        if (number < 1 || number > 8) return;
    } else {
        rate = value * chordRate;
        if (!(rate > 0.0f)) return;
        number = Song.VariantChoice[static_cast<size_t>(track - 1)];
    }
    const int sample = SampleBank.MusicSamples[static_cast<size_t>(TRACK_SOUNDS[track].sampleBase + number)];
    if (sample != 0) PlayNote(track, sample, rate, volume);
}

}  // namespace

void LoadSong(const std::string& name, int seed, int stepTime) {
    if (!ReadSongFile("music/" + name + ".ini")) return;
    StartSong(seed, stepTime);
}

void StartSong(int seed, int stepTime) {
    SeedRandom(WrapMillis(static_cast<int64_t>(seed) * 1024));
    if (seed == -1) {
        seed = Millis();
        SeedRandom(WrapMillis(static_cast<int64_t>(seed) * 1024));
    }
    Song = SongState{};
    Song.SongSeed = seed;
    MusicPlayer.PanSpread = MUSIC_PAN_SPREAD;
    MusicPlayer.SongStep = -1;
    MusicPlayer.StepTime = stepTime / 2;
    for (int& next : Song.TrackMutedNext) next = RandRange(0, 1);
    GenerateSection();
    MusicPlayer.NextStepTime = WrapMillis(static_cast<int64_t>(Millis()) + MUSIC_FIRST_STEP_MS);
    MusicPlayer.SongPlaying = 1;
}

void UpdateMusic() {
    if (MusicPlayer.SongPlaying == 0 || !ClockPassed(MusicPlayer.NextStepTime)) return;
    MusicPlayer.NextStepTime = WrapMillis(static_cast<int64_t>(MusicPlayer.NextStepTime) + MusicPlayer.StepTime);
    MusicPlayer.SongStep += 1;
    if (MusicPlayer.SongStep >= MUSIC_SECTION_STEPS) {
        MusicPlayer.SongStep = 0;
        GenerateSection();
    }
    const int endFlag = EndFlag();
    const float chordRate = ChordRate();
    const float volume = SettingsVolume(Config.Settings[SETTING_MUSIC_VOLUME], Config.Settings[SETTING_MASTER_VOLUME]);
    for (int t = 0; t < MUSIC_TRACKS; t++)
        if (!TrackSilent(t, endFlag)) PlayTrackStep(t, chordRate, volume);
}

void StopSong() {
    MusicPlayer.SongPlaying = 0;
    for (int slot = 0; slot < MUSIC_CHANNEL_SLOTS; slot++) {
        int& channel = SoundEffects.SfxChannels[static_cast<size_t>(slot)];
        if (channel != 0 && Playing(channel)) Stop(channel);
        channel = 0;
    }
}

void SetMusicPanSpread(float x) { MusicPlayer.PanSpread = x; }
