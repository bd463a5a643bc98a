// The step player on the recording audio driver and the virtual clock: when
// steps sound, what each step asks of the channels (cut, cue, pan, rate,
// volume, start) against the step table, fills entering early, steps that
// cannot sound, StopSong, and a tick without a song.
#include "music_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

class MusicPlayerTest : public testing::Test {
protected:
    // Resets every music record and puts the clock at 0, so songs loaded without setting the clock
    // start their steps from 0.
    void SetUp() override {
        ResetMusicModules();
        // Two seconds long: every note still sounds when its track's next one comes.
        folder.WriteEverySample(2000);
        // Samples are loaded before the records are cleared, so loading's own audio calls never
        // appear in a test's records.
        LoadMusicSamples();
        ClearAudioRecords();
    }
    void TearDown() override { ResetMedia(); }

    // Moves the clock just past the next step's time and ticks once.
    static void PlayStep() {
        // Steps sound only once the clock is past NextStepTime, so one millisecond beyond it is
        // the earliest tick that plays a step.
        SetHeadlessClock(static_cast<uint32_t>(MusicPlayer.NextStepTime + 1));
        UpdateMusic();
    }

    // The steps (counted from the song's first) at which `track` cued a note,
    // over `steps` steps.
    static std::vector<int> CuedSteps(int track, int steps) {
        std::vector<int> cued;
        for (int s = 0; s < steps; s++) {
            // Clearing before each step ties every record to the step that made it.
            ClearAudioRecords();
            PlayStep();
            // Matches the channel in the track's slot after the step, since a new note is cued on
            // the channel the player has just stored there.
            for (const TAudioRecord& r : AudioRecords())
                if (r.call == "Cue" && r.channel == SoundEffects.SfxChannels[static_cast<size_t>(track)])
                    cued.push_back(s);
        }
        return cued;
    }

    MusicFolder folder;
};

// Half-open: Range(48, 64) holds steps 48 to 63.
std::vector<int> Range(int from, int to) {
    std::vector<int> steps;
    for (int s = from; s < to; s++) steps.push_back(s);
    return steps;
}

// Every track busy on every step, so a section shows every kind of note.
const std::string BUSY_SONG = SongText({
    "[Drums]", "stretch false", "\"12345678\"",
    "[Chords]", "\"qwertyui\"",
    "[Bass]", "stretch false", "\"q e t\"",
    "[Melody]", "stretch false", "\"iop[=]\"",
    "[Accompany]", "stretch false", "\"sx dc\"",
});

// 600 ticks 17 ms apart cover about ten seconds of clock with no song loaded.
TEST_F(MusicPlayerTest, WithoutASongTheTickDoesNothingAndAllocatesNothing) {
    for (int frame = 0; frame < 600; frame++) {
        SetHeadlessClock(static_cast<uint32_t>(frame * 17));
        UpdateMusic();
    }
    EXPECT_TRUE(AudioRecords().empty());
    for (int slot = 0; slot < MUSIC_CHANNEL_SLOTS; slot++)
        EXPECT_EQ(SoundEffects.SfxChannels[static_cast<size_t>(slot)], 0);
    // The first channel handed out after the loop is 1, the value the test takes to mean that none
    // was handed out during it.
    EXPECT_EQ(AllocChannel(), 1) << "no channel was ever handed out";
}

// A step time of 250 is halved to 125 ms per step. The first step comes 250 ms after LoadSong.
TEST_F(MusicPlayerTest, AStepTimeOf250GivesAStepEvery125MsAndASectionEvery8Seconds) {
    folder.WriteSong("busy", BUSY_SONG);
    SetHeadlessClock(1000);
    LoadSong("busy", 5, 250);
    EXPECT_EQ(MusicPlayer.StepTime, 125);
    EXPECT_EQ(MusicPlayer.PanSpread, 0.3f);
    std::vector<int> stepTimes;
    int lastStep = MusicPlayer.SongStep;
    int lastSection = Song.SectionCount;
    // Ticks once per millisecond and notes each tick on which the step or the section changed.
    for (int ms = 1000; ms <= 9400; ms++) {
        SetHeadlessClock(static_cast<uint32_t>(ms));
        UpdateMusic();
        if (MusicPlayer.SongStep != lastStep || Song.SectionCount != lastSection) stepTimes.push_back(ms);
        lastStep = MusicPlayer.SongStep;
        lastSection = Song.SectionCount;
    }
    // From 1251 every 125 ms up to 9400 gives 66 steps: the last is 1251 + 65 * 125 = 9376, and
    // the next, 9501, is too late.
    ASSERT_EQ(stepTimes.size(), 66u);
    for (size_t k = 0; k < stepTimes.size(); k++)
        EXPECT_EQ(stepTimes[k], 1251 + 125 * static_cast<int>(k)) << "step " << k << ": the first a quarter second in";
    EXPECT_EQ(stepTimes[64] - stepTimes[0], 8000) << "64 steps take 8 seconds";
    // 66 steps are section 0's 64 plus steps 0 and 1 of section 1.
    EXPECT_EQ(Song.SectionCount, 1);
    EXPECT_EQ(MusicPlayer.SongStep, 1);
}

// The song loads at clock 0, so its first step is due at 250.
TEST_F(MusicPlayerTest, AfterAStallTheStepsCatchUpOneATick) {
    folder.WriteSong("busy", BUSY_SONG);
    LoadSong("busy", 5, 250);
    SetHeadlessClock(5000);
    for (int tick = 0; tick < 3; tick++) UpdateMusic();
    EXPECT_EQ(MusicPlayer.SongStep, 2);
    // NextStepTime advances 125 per step played from 250, not to the clock. At most one step
    // sounds per tick, and the others follow on later ticks.
    EXPECT_EQ(MusicPlayer.NextStepTime, 250 + 3 * 125);
}

TEST_F(MusicPlayerTest, EachStepCutsCuesAndSetsUpTheNotesOfTheStepTable) {
    folder.WriteSong("busy", BUSY_SONG);
    // Music 80 and master 50 give a volume of 0.8 * 0.5 = 0.4, the m below.
    Config.Settings[SETTING_MUSIC_VOLUME] = 80;
    Config.Settings[SETTING_MASTER_VOLUME] = 50;
    LoadSong("busy", 5, 250);
    // Unmutes every track, so every nonzero step in the table must sound.
    Song.TrackMuted.fill(0);
    const float m = 0.4f;
    struct Want {
        std::string call;
        int sound;
        float value;
    };
    for (int step = 0; step < 2 * MUSIC_SECTION_STEPS; step++) {
        // Which slots held a channel before the step decides whether a Stop must come before that
        // track's Cue.
        const std::array<int, MUSIC_TRACKS> before = {SoundEffects.SfxChannels[0], SoundEffects.SfxChannels[1],
                                                      SoundEffects.SfxChannels[2], SoundEffects.SfxChannels[3],
                                                      SoundEffects.SfxChannels[4]};
        ClearAudioRecords();
        PlayStep();
        ASSERT_EQ(MusicPlayer.SongStep, step % MUSIC_SECTION_STEPS);
        // One chord letter per 16 steps, counted over both sections of the eight-letter line: step
        // 70 uses index 4, "r".
        const float chord = NoteRate(Song.ChordLine.substr(static_cast<size_t>(step / 16), 1));
        std::vector<Want> want;
        for (int t = 0; t < MUSIC_TRACKS; t++) {
            // The player reads the table at step % 64. The table is regenerated for the second
            // section, so it is read afresh each step.
            const float value = Song.StepTable[static_cast<size_t>(t * MUSIC_STEP_ROW + step % 64)];
            if (value == 0.0f) continue;
            // Drum kits at 1 and 11, variant 1 of bass, lead and accompaniment at 21, 31, 41.
            const int number = t <= MUSIC_TRACK_DRUMS_B ? static_cast<int>(value) : 1;
            // Samples are numbered track * 10 + number. A drum B value of 3 uses sample 13, and
            // the bass variant 1 uses sample 21.
            const int sample = SampleBank.MusicSamples[static_cast<size_t>(t * 10 + number)];
            // The Stop record's sound is not checked (sound -1).
            if (before[static_cast<size_t>(t)] != 0) want.push_back({"Stop", -1, 0.0f});
            want.push_back({"Cue", sample, 0.0f});
            // Drums A and accompaniment take +spread, drums B and bass take -spread, and the
            // melody gets no SetPan at all.
            const float pans[] = {0.3f, -0.3f, -0.3f, 0.0f, 0.3f};
            if (t != MUSIC_TRACK_MELODY) want.push_back({"SetPan", sample, pans[t]});
            // Melodic rates are the step's note rate times the rate of the current chord letter;
            // drums keep their own rate.
            if (t >= MUSIC_TRACK_BASS) want.push_back({"SetRate", sample, value * chord});
            // The accompaniment plays at half the music volume.
            want.push_back({"SetVolume", sample, t == MUSIC_TRACK_ACCOMPANY ? m / 2 : m});
            want.push_back({"SetPaused", sample, 0.0f});
        }
        const std::vector<TAudioRecord>& got = AudioRecords();
        ASSERT_EQ(got.size(), want.size()) << "step " << step;
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_EQ(got[i].call, want[i].call) << "step " << step << ", record " << i;
            if (want[i].sound >= 0) {
                EXPECT_EQ(got[i].sound, want[i].sound) << "step " << step << ", record " << i;
            }
            EXPECT_FLOAT_EQ(got[i].value, want[i].value) << "step " << step << ", record " << i << " " << want[i].call;
        }
    }
    // After two sections each of the five track slots holds a channel, and the remaining slots up
    // to MUSIC_CHANNEL_SLOTS were never touched.
    for (int t = 0; t < MUSIC_TRACKS; t++) EXPECT_NE(SoundEffects.SfxChannels[static_cast<size_t>(t)], 0);
    for (int slot = MUSIC_TRACKS; slot < MUSIC_CHANNEL_SLOTS; slot++)
        EXPECT_EQ(SoundEffects.SfxChannels[static_cast<size_t>(slot)], 0);
}

TEST_F(MusicPlayerTest, ANoteCutsOnlyItsOwnTracksNoteOnAFreshChannel) {
    folder.WriteSong("busy", BUSY_SONG);
    LoadSong("busy", 5, 250);
    Song.TrackMuted.fill(0);
    PlayStep();
    const int bassBefore = SoundEffects.SfxChannels[MUSIC_TRACK_BASS];
    const int drumsBefore = SoundEffects.SfxChannels[MUSIC_TRACK_DRUMS_A];
    ClearAudioRecords();
    PlayStep();  // a rest for the bass ("q e t" has a space here)
    EXPECT_EQ(SoundEffects.SfxChannels[MUSIC_TRACK_BASS], bassBefore);
    EXPECT_TRUE(Playing(bassBefore)) << "a rest lets the note ring";
    // BUSY_SONG's drums sound on every step, so drum A's note is cut and replaced. Its Stop is the
    // step's first record because drum A is the first track.
    EXPECT_NE(SoundEffects.SfxChannels[MUSIC_TRACK_DRUMS_A], drumsBefore);
    EXPECT_FALSE(Playing(drumsBefore));
    ASSERT_FALSE(AudioRecords().empty());
    EXPECT_EQ(AudioRecords()[0].call, "Stop");
    EXPECT_EQ(AudioRecords()[0].channel, drumsBefore);
}

TEST_F(MusicPlayerTest, ASilentTrackOfTheNextProgressionEntersEarlyByItsFill) {
    struct Case {
        const char* chords;
        int next, fill;
        std::vector<int> steps;  // drum B hits over the progression's steps
    } cases[] = {
        {"\"qqqqqqqq\"", 1, 1, {}},
        {"\"qqqqqqqq\"", 0, 1, Range(64 + 48, 128)},
        {"\"qqqqqqqq\"", 0, 2, Range(64 + 56, 128)},
        {"\"qqqq\"", 1, 2, {}},
        {"\"qqqq\"", 0, 1, Range(48, 64)},
        {"\"qqqq\"", 0, 2, Range(56, 64)},
        // Three chords: the last full one from step 32, the half after it from 40.
        {"\"qqq\"", 0, 1, Range(32, 64)},
        {"\"qqq\"", 0, 2, Range(40, 64)},
        // Six chords: the progression ends after four, before the flags are reached.
        {"\"qqqqqq\"", 0, 2, {}},
    };
    for (const Case& c : cases) {
        folder.WriteSong("fill",
                         SongText({"[Chords]", c.chords, "[Drums]", "stretch false", "\"1\"", "[Bass]", "\"q\""}));
        LoadSong("fill", 3, 250);
        // Drum B is silent in this progression and given the case's flags for the next one,
        // overriding whatever LoadSong drew.
        Song.TrackMuted[MUSIC_TRACK_DRUMS_B] = 1;
        Song.TrackMutedNext[MUSIC_TRACK_DRUMS_B] = c.next;
        Song.TrackFill[MUSIC_TRACK_DRUMS_B] = c.fill;
        // One whole progression: 64 steps times chord letters / 4, never less than one section.
        // "qqq" gives 3 / 4 = 0, and so 64 steps.
        const int steps = MUSIC_SECTION_STEPS * std::max<int>(1, static_cast<int>(Song.ChordLine.size()) / 4);
        EXPECT_EQ(CuedSteps(MUSIC_TRACK_DRUMS_B, steps), c.steps) << c.chords << ", fill " << c.fill;
        // Stopping between cases frees the channels, so each case starts with empty slots.
        StopSong();
    }
}

TEST_F(MusicPlayerTest, StepsThatCannotSoundPlayNothing) {
    struct Case {
        const char* what;
        std::string song;
        std::function<void()> then;
        int track;
        int steps;
        std::vector<int> cued;
    } cases[] = {
        {"drum steps 9 and 0 rest", SongText({"[Drums]", "stretch false", "\"90129 x\"", "[Chords]", "\"qqqq\""}),
         [] {}, MUSIC_TRACK_DRUMS_A, 20, {2, 3, 9, 10, 16, 17}},
        {"chord letters without a rate",
         SongText({"[Drums]", "\"1\"", "[Chords]", "\"zk q\"", "[Melody]", "stretch false", "\"q\""}), [] {},
         MUSIC_TRACK_MELODY, 64, Range(48, 64)},
        {"a variant whose sample is missing",
         SongText({"[Drums]", "\"1\"", "[Chords]", "\"qqqq\"", "[Bass]", "stretch false", "\"q\""}),
         [] { Song.VariantChoice[1] = 2; }, MUSIC_TRACK_BASS, 20, {}},
    };
    for (const Case& c : cases) {
        folder.WriteSong("quiet", c.song);
        LoadSong("quiet", 3, 250);
        Song.TrackMuted.fill(0);
        // Every track sounds in the current progression and is marked silent for the next.
        Song.TrackMutedNext.fill(1);
        // Runs after LoadSong, so the change overrides the variant that LoadSong drew.
        c.then();
        EXPECT_EQ(CuedSteps(c.track, c.steps), c.cued) << c.what;
        StopSong();
    }
}

TEST_F(MusicPlayerTest, TheMusicVolumeIsTheProductOfTheSettingsWithoutOverflow) {
    struct Case {
        int music, master;
        float melody, accompaniment;
    } cases[] = {
        {50, 50, 0.25f, 0.125f}, {100, 100, 1.0f, 0.5f}, {100, 0, 0.0f, 0.0f},
        {-20, 50, 0.0f, 0.0f},   {INT_MAX, INT_MAX, 1.0f, 1.0f},
    };
    folder.WriteSong("busy", BUSY_SONG);
    for (const Case& c : cases) {
        Config.Settings[SETTING_MUSIC_VOLUME] = c.music;
        Config.Settings[SETTING_MASTER_VOLUME] = c.master;
        LoadSong("busy", 5, 250);
        Song.TrackMuted.fill(0);
        ClearAudioRecords();
        PlayStep();
        for (const TAudioRecord& r : AudioRecords()) {
            if (r.call != "SetVolume") continue;
            // Tracks are told apart by channel: the accompaniment slot's channel after the step.
            const bool accompaniment = r.channel == SoundEffects.SfxChannels[MUSIC_TRACK_ACCOMPANY];
            EXPECT_FLOAT_EQ(r.value, accompaniment ? c.accompaniment : c.melody) << c.music << " x " << c.master;
        }
    }
}

TEST_F(MusicPlayerTest, StopSongEmptiesThePlayersSlotsAndLeavesEffectsPlaying) {
    folder.WriteSong("busy", BUSY_SONG);
    // Sound effect 1 is given the first drum sample, so PlaySound has something to play.
    SoundEffects.SfxSounds[1] = SampleBank.MusicSamples[1];
    LoadSong("busy", 5, 250);
    Song.TrackMuted.fill(0);
    for (int s = 0; s < 5; s++) PlayStep();
    PlaySound(1);
    // The effect's channel lives in the effects' ring of slots, starting at SFX_RING_FIRST.
    const int effect = SoundEffects.SfxChannels[SFX_RING_FIRST + 1];
    ASSERT_TRUE(Playing(effect));
    // Slot 12 gets a channel that plays nothing, an idle slot that StopSong must still empty.
    SoundEffects.SfxChannels[12] = AllocChannel();
    std::vector<int> music;
    for (int t = 0; t < MUSIC_TRACKS; t++) music.push_back(SoundEffects.SfxChannels[static_cast<size_t>(t)]);
    ClearAudioRecords();
    StopSong();
    EXPECT_EQ(MusicPlayer.SongPlaying, 0);
    for (int slot = 0; slot < MUSIC_CHANNEL_SLOTS; slot++)
        EXPECT_EQ(SoundEffects.SfxChannels[static_cast<size_t>(slot)], 0);
    for (int channel : music) EXPECT_FALSE(Playing(channel));
    EXPECT_TRUE(Playing(effect));
    // Only the five track channels get a Stop, one each; the idle slot is emptied without a Stop.
    EXPECT_EQ(AudioRecords().size(), music.size()) << "a Stop for each playing note, none for the idle slot";
    ClearAudioRecords();
    // After StopSong even a tick past NextStepTime produces no audio calls.
    PlayStep();
    EXPECT_TRUE(AudioRecords().empty()) << "a stopped song plays no more steps";
}

TEST_F(MusicPlayerTest, AMissingSongFileLeavesTheSongPlayingFromItsStepTable) {
    folder.WriteSong("busy", BUSY_SONG);
    LoadSong("busy", 5, 250);
    PlayStep();
    const std::array<float, MUSIC_STEP_TABLE_SIZE> table = Song.StepTable;
    // The missing file keeps the old song running with its step time and seed, but empties every
    // pattern count.
    LoadSong("missing", 9, 1000);
    EXPECT_EQ(MusicPlayer.SongPlaying, 1);
    EXPECT_EQ(MusicPlayer.StepTime, 125);
    EXPECT_EQ(Song.SongSeed, 5);
    EXPECT_EQ(Patterns.PatternCount, (std::array<int, 5>{}));
    // Steps 1 to 63 finish section 0 from the table generated before the failed load.
    for (int s = 1; s < MUSIC_SECTION_STEPS; s++) PlayStep();
    EXPECT_EQ(Song.StepTable, table);
    // The second section still belongs to the progression; the third is a
    // new one, drawn from the emptied store.
    for (int s = 0; s <= MUSIC_SECTION_STEPS; s++) PlayStep();
    EXPECT_EQ(Song.SectionCount, 2);
    EXPECT_EQ(Song.ChordLine, "");
    // The new progression's step 0 is silent on every track, since no group has a pattern.
    for (int t = 0; t < MUSIC_TRACKS; t++) EXPECT_EQ(Song.StepTable[static_cast<size_t>(t * MUSIC_STEP_ROW)], 0.0f);
}

TEST_F(MusicPlayerTest, SeedMinusOneTakesTheClockAndThePanSpreadCanChange) {
    folder.WriteSong("busy", BUSY_SONG);
    // Loads seed 4321 explicitly, so the table can be compared with the one seed -1 makes when the
    // clock reads 4321.
    LoadSong("busy", 4321, 250);
    const std::array<float, MUSIC_STEP_TABLE_SIZE> table = Song.StepTable;
    SetHeadlessClock(4321);
    SetMusicPanSpread(0.7f);
    LoadSong("busy", -1, 250);
    EXPECT_EQ(Song.SongSeed, 4321);
    EXPECT_EQ(Song.StepTable, table);
    EXPECT_EQ(MusicPlayer.PanSpread, MUSIC_PAN_SPREAD) << "LoadSong sets the spread back";
    // A negative spread flips every pan's sign.
    SetMusicPanSpread(-0.5f);
    Song.TrackMuted.fill(0);
    ClearAudioRecords();
    PlayStep();
    std::vector<float> pans;
    for (const TAudioRecord& r : AudioRecords())
        if (r.call == "SetPan") pans.push_back(r.value);
    // Drums A, drums B, bass and accompaniment in track order; the melody sets no pan.
    EXPECT_EQ(pans, (std::vector<float>{-0.5f, 0.5f, 0.5f, -0.5f}));
}

}  // namespace
