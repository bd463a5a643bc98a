// Sound effects and the tune on the recording audio driver: the ring of
// channel slots, the clamps (non-numbers too), the volume products of the
// settings, and the tune's own channel.
#include "audio/settings.h"
#include "audio/sound_effects.h"

#include "frame/assets.h"
#include "media/media.h"
#include "shell/startup.h"
#include "program_records.h"
#include "scratch_folder.h"
#include "wav_bytes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// A WAV of `frames` milliseconds in the scratch folder.
std::string WriteWav(const std::string& name, int frames) {
    // The file is truncated on open, so repeated runs overwrite the same scratch file.
    const std::string path = ScratchFolder::Of(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << MillisecondWav(frames, 8000);
    return path;
}

class SoundEffectsTest : public testing::Test {
protected:
    // Loads a 60 s effect into slot 1 and a 10 ms one into slot 2 on the headless clock at 0. It
    // then clears the records, so the loads do not count in any test.
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        SetHeadlessClock(0);
        ClearProgramRecords();
        ResetProgramState();
        Assets = AssetState{};
        SoundEffects = SoundEffectState{};
        // A long effect (still playing for the whole test) and a short one.
        longSound = LoadSoundFile(WriteWav("sfx-long.wav", 60000));
        shortSound = LoadSoundFile(WriteWav("sfx-short.wav", 10));
        // A zero handle means the load failed, and nothing else in the test would mean anything.
        ASSERT_NE(longSound, 0);
        ASSERT_NE(shortSound, 0);
        SoundEffects.SfxSounds[1] = longSound;
        SoundEffects.SfxSounds[2] = shortSound;
        ClearAudioRecords();
    }
    void TearDown() override {
        ResetMedia();
        Assets = AssetState{};
        SoundEffects = SoundEffectState{};
    }

    // The value of the last record of `call` for `channel`; NaN when none.
    static float LastValue(const std::string& call, int channel) {
        // NaN means no matching call, so a numeric expectation fails and std::isnan can test for
        // "never called". When there are several matching records, the last one wins.
        float value = std::numeric_limits<float>::quiet_NaN();
        for (const TAudioRecord& r : AudioRecords())
            if (r.call == call && r.channel == channel) value = r.value;
        return value;
    }
    // Counts matching calls across all channels.
    static int Count(const std::string& call) {
        int count = 0;
        for (const TAudioRecord& r : AudioRecords())
            if (r.call == call) count++;
        return count;
    }

    int longSound = 0;
    int shortSound = 0;
};

TEST_F(SoundEffectsTest, EffectsAreClampedAndScaledBySettings) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int sound;
        int master;
        float rate;
        float volume;
        float pan;
        float wantVolume;
        float wantRate;
        float wantPan;
    };
    // The expected volume is sound/100 × master/100 × the volume clamped to [0, 1]. Rate clamps to
    // [0.25, 4] and pan to [−1, 1]. For example, 33 × 33 = 1089 gives 0.1089, and 100 × 80 × 0.5
    // gives 0.4. 50000 × 50000 = 2.5e9 is over the 32-bit int range, yet the result is capped at
    // 1.
    const std::vector<Case> cases = {
        {"defaults 50 x 50", 50, 50, 1.0f, 1.0f, 0.0f, 0.25f, 1.0f, 0.0f},
        {"over the top", 50, 50, 10.0f, 2.0f, -3.0f, 0.25f, 4.0f, -1.0f},
        {"under the bottom", 100, 100, 0.1f, -1.0f, 3.0f, 0.0f, 0.25f, 1.0f},
        {"not numbers become the low bound", 100, 100, nan, nan, nan, 0.0f, 0.25f, -1.0f},
        {"infinities", 100, 100, inf, -inf, inf, 0.0f, 4.0f, 1.0f},
        {"in range kept", 100, 80, 1.5f, 0.5f, 0.25f, 0.4f, 1.5f, 0.25f},
        {"the integer product", 33, 33, 1.0f, 1.0f, 0.0f, 0.1089f, 1.0f, 0.0f},
        // The setup file keeps any number it reads; the product must not wrap round.
        {"settings far over 100", 50000, 50000, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ClearAudioRecords();
        Config.Settings[SETTING_SOUND_VOLUME] = c.sound;
        Config.Settings[SETTING_MASTER_VOLUME] = c.master;
        PlaySound(2, c.rate, c.volume, c.pan);
        // After a play, the cursor indexes the slot that was just used.
        const int channel = SoundEffects.SfxChannels[static_cast<size_t>(SoundEffects.SfxChannelCursor)];
        ASSERT_NE(channel, 0) << c.what;
        EXPECT_NEAR(LastValue("SetVolume", channel), c.wantVolume, 1e-6) << c.what;
        EXPECT_FLOAT_EQ(LastValue("SetRate", channel), c.wantRate) << c.what;
        EXPECT_FLOAT_EQ(LastValue("SetPan", channel), c.wantPan) << c.what;
        // Cued paused, then started after its settings.
        ASSERT_FALSE(AudioRecords().empty());
        EXPECT_EQ(AudioRecords().front().call, "Cue") << c.what;
        EXPECT_EQ(AudioRecords().front().sound, shortSound) << c.what;
        EXPECT_EQ(AudioRecords().back().call, "SetPaused") << c.what;
        EXPECT_EQ(AudioRecords().back().value, 0.0f) << c.what;
    }
}

TEST_F(SoundEffectsTest, SilentCallsLeaveTheRingAlone) {
    struct Case {
        const char* what;
        int slot;
        int soundVolume;
    };
    // Slots outside the table, an empty slot, and an effects volume of zero or below must all
    // return before the cursor moves or any driver call is made.
    const std::vector<Case> cases = {
        {"an empty slot", 3, 50},     {"slot 0", 0, 50},         {"slot 201", 201, 50},
        {"a negative slot", -7, 50},  {"effects off", 1, 0},     {"effects below zero", 1, -5},
    };
    for (const Case& c : cases) {
        Config.Settings[SETTING_SOUND_VOLUME] = c.soundVolume;
        PlaySound(c.slot, 1.0f, 1.0f, 0.0f);
        EXPECT_EQ(SoundEffects.SfxChannelCursor, SFX_RING_FIRST) << c.what;
        EXPECT_TRUE(AudioRecords().empty()) << c.what;
    }
}

TEST_F(SoundEffectsTest, TheRingRunsFrom21To255ThenWraps) {
    // The cursor advances before each use, so the first play lands in slot 21, and 234 more plays
    // reach 255.
    PlaySound(1, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(SoundEffects.SfxChannelCursor, 21);
    for (int i = 1; i < 235; i++) PlaySound(1, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(SoundEffects.SfxChannelCursor, 255);
    EXPECT_EQ(Count("Stop"), 0) << "every slot had a fresh channel";
    const int channel21 = SoundEffects.SfxChannels[21];
    // Slot 20 has not been reached yet, so it still holds no channel.
    EXPECT_EQ(SoundEffects.SfxChannels[20], 0);

    // The 236th play wraps to slot 20. It had no channel, so nothing is stopped.
    PlaySound(1, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(SoundEffects.SfxChannelCursor, 20);
    EXPECT_NE(SoundEffects.SfxChannels[20], 0);
    EXPECT_EQ(Count("Stop"), 0);

    // Slot 21 still plays its long effect: it is cut off and replaced.
    ClearAudioRecords();
    // The 237th play returns to slot 21, whose 60 s effect is still playing. Its old channel is
    // stopped first, then replaced with a new one.
    PlaySound(1, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(SoundEffects.SfxChannelCursor, 21);
    ASSERT_FALSE(AudioRecords().empty());
    EXPECT_EQ(AudioRecords().front().call, "Stop");
    EXPECT_EQ(AudioRecords().front().channel, channel21);
    EXPECT_NE(SoundEffects.SfxChannels[21], 0);
    // The music player's slots and the jingle's are never touched.
    for (int slot = 0; slot < 20; slot++) EXPECT_EQ(SoundEffects.SfxChannels[static_cast<size_t>(slot)], 0) << slot;
    for (int slot = 256; slot < 260; slot++) EXPECT_EQ(SoundEffects.SfxChannels[static_cast<size_t>(slot)], 0) << slot;
}

TEST_F(SoundEffectsTest, AFinishedChannelIsReusedAsItIs) {
    // 236 plays of the 10 ms effect wrap the cursor to 20 with the clock still at 0.
    for (int i = 0; i < 236; i++) PlaySound(2, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(SoundEffects.SfxChannelCursor, 20);
    const int channel21 = SoundEffects.SfxChannels[21];
    SetHeadlessClock(1000);  // the 10 ms effects are long over
    ClearAudioRecords();
    // Slot 21's effect has ended, so its channel is cued again as it is, with no Stop and no new
    // channel.
    PlaySound(2, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(SoundEffects.SfxChannels[21], channel21);
    EXPECT_EQ(Count("Stop"), 0);
    EXPECT_EQ(AudioRecords().front().call, "Cue");
    EXPECT_EQ(AudioRecords().front().channel, channel21);
}

TEST_F(SoundEffectsTest, TheTuneHasItsOwnChannel) {
    // 80 × 50 gives a tune volume of 0.4. The tune sets no pan or rate.
    Config.Settings[SETTING_MUSIC_VOLUME] = 80;
    Config.Settings[SETTING_MASTER_VOLUME] = 50;
    PlayTune(longSound);
    const int first = SoundEffects.TuneChannel;
    ASSERT_NE(first, 0);
    EXPECT_FLOAT_EQ(LastValue("SetVolume", first), 0.4f);
    EXPECT_EQ(Count("SetPan"), 0);
    EXPECT_EQ(Count("SetRate"), 0);
    EXPECT_TRUE(Playing(first));

    // A second tune replaces the first.
    ClearAudioRecords();
    PlayTune(shortSound);
    ASSERT_FALSE(AudioRecords().empty());
    EXPECT_EQ(AudioRecords().front().call, "Stop");
    EXPECT_EQ(AudioRecords().front().channel, first);
    const int second = SoundEffects.TuneChannel;
    EXPECT_NE(second, 0);

    // With music off, the tune playing keeps its channel.
    Config.Settings[SETTING_MUSIC_VOLUME] = 0;
    ClearAudioRecords();
    PlayTune(longSound);
    EXPECT_EQ(SoundEffects.TuneChannel, second);
    EXPECT_TRUE(AudioRecords().empty());

    // StopTune stops the channel and zeroes TuneChannel. The second call, with channel 0, must
    // still run cleanly.
    StopTune();
    EXPECT_EQ(SoundEffects.TuneChannel, 0);
    EXPECT_EQ(AudioRecords().back().call, "Stop");
    StopTune();  // nothing left to stop

    // Settings far over 100 give full volume, not a product that wrapped round.
    Config.Settings[SETTING_MUSIC_VOLUME] = 50000;
    Config.Settings[SETTING_MASTER_VOLUME] = 50000;
    PlayTune(longSound);
    ASSERT_NE(SoundEffects.TuneChannel, 0);
    EXPECT_FLOAT_EQ(LastValue("SetVolume", SoundEffects.TuneChannel), 1.0f);
}

TEST_F(SoundEffectsTest, NewSettingsReachEffectsAndTheTuneStillPlaying) {
    // This effect has its own volume of 0.5 and lands in slot 21. The short effect, played with
    // the default arguments, lands in slot 22.
    PlaySound(1, 1.0f, 0.5f, 0.0f);
    const int effect = SoundEffects.SfxChannels[SFX_RING_FIRST + 1];
    PlaySound(2);
    const int finished = SoundEffects.SfxChannels[SFX_RING_FIRST + 2];
    PlayTune(longSound);
    const int tune = SoundEffects.TuneChannel;
    ASSERT_NE(effect, 0);
    ASSERT_NE(tune, 0);
    SleepMs(100);  // the short effect has ended by now

    Config.Settings[SETTING_MASTER_VOLUME] = 100;
    Config.Settings[SETTING_SOUND_VOLUME] = 20;
    Config.Settings[SETTING_MUSIC_VOLUME] = 0;
    ClearAudioRecords();
    // The effect gets 100 × 20 → 0.2, times its own 0.5, which is 0.1. The tune gets 0 and the
    // finished effect gets no call, so exactly two SetVolume records are made.
    RefreshVolumes();
    // Each effect keeps its own share of the effects' volume.
    EXPECT_FLOAT_EQ(LastValue("SetVolume", effect), 0.2f * 0.5f);
    EXPECT_FLOAT_EQ(LastValue("SetVolume", tune), 0.0f);
    EXPECT_TRUE(std::isnan(LastValue("SetVolume", finished))) << "a finished effect is left alone";
    EXPECT_EQ(Count("SetVolume"), 2);
}

}  // namespace
