// Audio: the driver list and selection, decoding WAV and OGG (and refusing
// damaged files), channels on the recording driver's virtual clock, and the
// software mixer's levels, pan, rate, looping and clipping.
#include "media/audio_internal.h"
#include "media/media.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes when `out` is destroyed on return, after the path has been copied out, so the
// file is complete before the caller opens it. Truncating lets a test rewrite a name, as the
// reload test and the damaged-file loop do.
std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = ScratchFolder::Of(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Little-endian, low byte first. Negative samples come out as two's-complement bytes: -1000 gives
// 0x18 then 0xFC.
void Put16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

// A WAV file; `dataSize` other than -1 claims a data chunk of that size
// whatever follows.
std::vector<uint8_t> Wav(int formatTag, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                         int64_t dataSize = -1) {
    // A `dataSize` of 2000 with six data bytes makes both the RIFF size and the data chunk header
    // claim 2000, while only six bytes follow.
    uint32_t claimed = dataSize < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(dataSize);
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after its own field: 4 for "WAVE", 8 + 16 for the fmt chunk
    // and 8 for the data header make 36, plus the data.
    Put32(b, 36 + claimed);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, formatTag);
    Put16(b, channels);
    Put32(b, static_cast<uint32_t>(rate));
    // Byte rate is rate times block size: 44100 Hz stereo 16-bit gives 44100 * 2 * 2 = 176400.
    Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(b, channels * bits / 8);
    Put16(b, bits);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, claimed);
    // The real data is appended whatever `claimed` says, which is how the short-chunk case is
    // built.
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<uint8_t> Pcm16(const std::vector<int>& samples) {
    std::vector<uint8_t> b;
    for (int s : samples) Put16(b, s);
    return b;
}

// A mono 16-bit WAV file of `frames` frames of one value.
std::string SteadyWav(const std::string& name, int frames, int rate, int value = 10000) {
    // Format tag 1 is plain PCM. For example, 100 frames at 1000 Hz play for 0.1 s and take 200
    // data bytes.
    return WriteBytes(name, Wav(1, 1, rate, 16, Pcm16(std::vector<int>(static_cast<size_t>(frames), value))));
}

const std::string TONE_OGG = std::string(SHREW_TEST_DIR) + "/data/tone.ogg";

class AudioTest : public testing::Test {
protected:
    // The headless clock is set to 0 so channel timings in each test count from a known start.
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        SetHeadlessClock(0);
    }
    void TearDown() override { ResetMedia(); }
};

// ---------------------------------------------------------------------------
// Drivers
// ---------------------------------------------------------------------------

// The menu lists only outputs that open here, at most six, SDL's own choice
// first, then OpenAL, then each back end, and always Null last.
TEST_F(AudioTest, DriverListHoldsTheOutputsThatOpenFromFreeMixerToNull) {
    struct Case {
        const char* what;
        std::vector<std::string> outputs;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"nothing opens", {}, {"Null"}},
        {"one back end", {"alsa"}, {"FreeMixer", "FreeMixer ALSA", "Null"}},
        {"OpenAL alone", {"openal"}, {"OpenAL", "Null"}},
        {"back ends in the order they were found, OpenAL second",
         {"pipewire", "pulseaudio", "openal"},
         {"FreeMixer", "OpenAL", "FreeMixer PipeWire", "FreeMixer PulseAudio", "Null"}},
        {"six at the most, Null kept",
         {"pipewire", "pulseaudio", "alsa", "jack", "sndio", "dsp", "openal"},
         {"FreeMixer", "OpenAL", "FreeMixer PipeWire", "FreeMixer PulseAudio", "FreeMixer ALSA", "Null"}},
    };
    // Each case installs its outputs, then checks the menu and that every listed name is accepted.
    // The checks after the loop therefore run against the last, seven-output case.
    for (const Case& c : cases) {
        SetHeadlessAudioOutputs(c.outputs);
        EXPECT_EQ(AudioDriverNames(), c.names) << c.what;
        for (const std::string& name : c.names) EXPECT_TRUE(AudioDriverExists(name)) << name;
    }
    // JACK would be the seventh entry, so it is dropped along with sndio and dsp.
    EXPECT_FALSE(AudioDriverExists("FreeMixer JACK")) << "beyond the six it cannot be chosen";
    EXPECT_FALSE(AudioDriverExists("Recording"));
    // Names are matched exactly, so a lower-case spelling is refused.
    EXPECT_FALSE(AudioDriverExists("freemixer"));
    EXPECT_FALSE(AudioDriverExists("OpenAL Default"));
}

TEST_F(AudioTest, SelectionTakesKnownNamesAndKeepsTheDriverOtherwise) {
    EXPECT_EQ(SelectedAudioDriver(), "Recording") << "headless media records by default";
    EXPECT_TRUE(SelectAudioDriver("Null"));
    EXPECT_EQ(SelectedAudioDriver(), "Null");
    // Unknown and empty names are refused and leave Null selected.
    EXPECT_FALSE(SelectAudioDriver("DirectSound"));
    EXPECT_FALSE(SelectAudioDriver(""));
    EXPECT_EQ(SelectedAudioDriver(), "Null");
    EXPECT_TRUE(SelectAudioDriver("Recording")) << "demand-only, but selectable by name";
    EXPECT_EQ(SelectedAudioDriver(), "Recording");
}

TEST_F(AudioTest, HeadlessSelectionOfARealDriverStillRecords) {
    int sound = LoadSoundFile(SteadyWav("sel.wav", 100, 1000));
    ASSERT_TRUE(SelectAudioDriver("FreeMixer"));
    EXPECT_EQ(SelectedAudioDriver(), "FreeMixer");
    // Loading and selection happen before this point, so clearing here leaves the Cue as the only
    // record to count.
    ClearAudioRecords();
    Cue(sound);
    ASSERT_EQ(AudioRecords().size(), 1u);
    EXPECT_EQ(AudioRecords()[0].sound, sound);
}

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

TEST_F(AudioTest, WavFormatsBecomeSixteenBitSamples) {
    // The four bytes of a 0.5 float are the only sample of the float WAV case.
    float half = 0.5f;
    std::vector<uint8_t> floatData(4);
    std::memcpy(floatData.data(), &half, 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int channels;
        int frames;
        int first;  // first sample after conversion
    } cases[] = {
        {"8-bit unsigned mono", Wav(1, 1, 8000, 8, {255, 128, 0}), 1, 3, 32512},
        {"16-bit stereo", Wav(1, 2, 44100, 16, Pcm16({1000, -1000, 2000, -2000})), 2, 2, 1000},
        {"32-bit float mono", Wav(3, 1, 22050, 32, floatData), 1, 1, 16384},
        {"6 channels mixed down to stereo", Wav(1, 6, 48000, 16, Pcm16({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), 2, 2, 0},
    };
    for (const Case& c : cases) {
        TSound sound;
        ASSERT_TRUE(DecodeSoundBytes(c.file, sound)) << c.what;
        EXPECT_EQ(sound.channels, c.channels) << c.what;
        EXPECT_EQ(sound.frames, c.frames) << c.what;
        EXPECT_EQ(sound.samples.size(), static_cast<size_t>(c.frames * c.channels)) << c.what;
        // A tolerance of 2 allows for rounding in the conversion.
        EXPECT_NEAR(sound.samples[0], c.first, 2) << c.what;
    }
}

TEST_F(AudioTest, OggDecodesBothChannelsInOrder) {
    int handle = LoadSoundFile(TONE_OGG);
    ASSERT_NE(handle, 0);
    const TSound* sound = SoundAt(handle);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->rate, 22050);
    // The fixture is a quarter second: 22050 / 4 = 5512 frames by integer division.
    EXPECT_EQ(sound->frames, 22050 / 4);
    int peakLeft = 0, peakRight = 0;
    // Samples are interleaved, so frame f has its left sample at 2f and its right sample at 2f +
    // 1.
    for (int64_t f = 0; f < sound->frames; f++) {
        peakLeft = std::max(peakLeft, std::abs(static_cast<int>(sound->samples[2 * f])));
        peakRight = std::max(peakRight, std::abs(static_cast<int>(sound->samples[2 * f + 1])));
    }
    // The wide tolerances allow for the error of lossy coding.
    EXPECT_NEAR(peakLeft, 16384, 2500) << "a half-scale tone on the left";
    EXPECT_LT(peakRight, 800) << "silence on the right";
}

TEST_F(AudioTest, DamagedOrMissingFilesGiveNoSound) {
    std::vector<uint8_t> ogg = ReadBytes(TONE_OGG);
    ASSERT_GT(ogg.size(), 1000u);
    // The fixture's last pages are short audio pages, so these cuts and
    // scribbles land in sound data, after headers that open fine.
    const std::ptrdiff_t nearEnd = static_cast<std::ptrdiff_t>(ogg.size() * 19 / 20);
    std::vector<uint8_t> cutOgg(ogg.begin(), ogg.begin() + nearEnd);
    std::vector<uint8_t> cutEnd(ogg.begin(), ogg.end() - 1);
    std::vector<uint8_t> scribbledOgg = ogg;
    for (size_t i = ogg.size() * 9 / 10; i < ogg.size() * 9 / 10 + 32; i++) scribbledOgg[i] ^= 0x5A;
    // Only the first four bytes carry the RIFF magic; the rest is filler.
    std::vector<uint8_t> riffGarbage(600, 0xC3);
    std::memcpy(riffGarbage.data(), "RIFF", 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty file", {}},
        {"not a sound", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"RIFF followed by garbage", riffGarbage},
        {"WAV without channels", Wav(1, 0, 8000, 16, Pcm16({1, 2, 3}))},
        {"WAV of an unknown encoding", Wav(0x7777, 1, 8000, 16, Pcm16({1, 2, 3}))},
        {"WAV with a data chunk cut short", Wav(1, 1, 8000, 16, Pcm16({1, 2, 3}), 2000)},
        {"WAV with no samples", Wav(1, 1, 8000, 16, {})},
        {"OGG cut near its end", cutOgg},
        {"OGG missing its last byte", cutEnd},
        {"OGG with a scribbled audio page", scribbledOgg},
        {"OGG cut in half", std::vector<uint8_t>(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(ogg.size() / 2))},
        {"OGG header only", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 200)},
    };
    // Every case must fail both decoded from memory and loaded from a file. Reusing one file name
    // works because WriteBytes truncates.
    for (const Case& c : cases) {
        TSound sound;
        EXPECT_FALSE(DecodeSoundBytes(c.file, sound)) << c.what;
        EXPECT_EQ(LoadSoundFile(WriteBytes("damaged.snd", c.file)), 0) << c.what;
    }
    EXPECT_EQ(LoadSoundFile(ScratchFolder::Of("no-such-sound.wav")), 0);
    // A folder path must also yield handle 0.
    EXPECT_EQ(LoadSoundFile(ScratchFolder::Path()), 0) << "a folder";
}

TEST_F(AudioTest, ReloadingAnUnchangedFileGivesTheSameSound) {
    std::string path = SteadyWav("again.wav", 50, 8000);
    int first = LoadSoundFile(path);
    ASSERT_NE(first, 0);
    // The same unchanged path loaded with the same flags gives back the same handle.
    EXPECT_EQ(LoadSoundFile(path), first);
    // The loop flag gives a separate sound, so the first handle stays unlooped.
    int looped = LoadSoundFile(path, SOUNDFLAG_LOOP);
    EXPECT_NE(looped, first);
    EXPECT_TRUE(SoundAt(looped)->loop);
    EXPECT_FALSE(SoundAt(first)->loop);
    // Rewriting the file with 70 frames changes its content, so the next load yields a new handle
    // holding the new length.
    SteadyWav("again.wav", 70, 8000);
    int changed = LoadSoundFile(path);
    EXPECT_NE(changed, first);
    EXPECT_EQ(SoundAt(changed)->frames, 70);
}

// ---------------------------------------------------------------------------
// Channels on the recording driver
// ---------------------------------------------------------------------------

TEST_F(AudioTest, RecordingKeepsEveryChannelCallWithItsSound) {
    int sound = LoadSoundFile(SteadyWav("rec.wav", 100, 1000));
    ASSERT_NE(sound, 0);
    int channel = Cue(sound);
    ASSERT_NE(channel, 0);
    // Each call below adds one record carrying the sound, the channel and the value it received.
    // Calls made after Stop are still recorded.
    SetVolume(channel, 0.25f);
    SetPan(channel, -0.5f);
    SetRate(channel, 1.5f);
    SetPaused(channel, false);
    SetPaused(channel, true);
    Stop(channel);
    // Out-of-range and non-numbers arrive cleaned.
    SetVolume(channel, std::numeric_limits<float>::quiet_NaN());
    SetVolume(channel, 3.0f);
    SetPan(channel, -7.0f);
    SetRate(channel, std::numeric_limits<float>::infinity());
    SetRate(channel, -2.0f);
    struct Want {
        const char* call;
        float value;
    } want[] = {{"Cue", 0},     {"SetVolume", 0.25f}, {"SetPan", -0.5f}, {"SetRate", 1.5f},
                {"SetPaused", 0}, {"SetPaused", 1},   {"Stop", 0},       {"SetVolume", 0},
                {"SetVolume", 1}, {"SetPan", -1},     {"SetRate", AUDIO_MAX_RATE}, {"SetRate", 0}};
    const std::vector<TAudioRecord>& records = AudioRecords();
    ASSERT_EQ(records.size(), std::size(want));
    for (size_t i = 0; i < records.size(); i++) {
        EXPECT_EQ(records[i].call, want[i].call) << i;
        EXPECT_EQ(records[i].sound, sound) << i;
        EXPECT_EQ(records[i].channel, channel) << i;
        EXPECT_FLOAT_EQ(records[i].value, want[i].value) << i;
    }
    ClearAudioRecords();
    EXPECT_TRUE(AudioRecords().empty());

    // Empty handles do nothing at all.
    EXPECT_EQ(Cue(0), 0);
    // Handle sound + 100 names no loaded sound, and channel AUDIO_CHANNEL_COUNT + 1 is past the
    // last channel, so both Cues give 0.
    EXPECT_EQ(Cue(sound + 100), 0);
    EXPECT_EQ(Cue(sound, AUDIO_CHANNEL_COUNT + 1), 0);
    SetVolume(0, 1);
    SetPaused(0, false);
    Stop(0);
    Stop(-4);
    EXPECT_FALSE(Playing(0));
    EXPECT_TRUE(AudioRecords().empty());
}

TEST_F(AudioTest, ChannelsPlayForTheSoundsLengthAtTheirRate) {
    int sound = LoadSoundFile(SteadyWav("second.wav", 1000, 1000));  // one second
    // Loading the same path with the loop flag gives a separate looped sound.
    int looped = LoadSoundFile(SteadyWav("second.wav", 1000, 1000), SOUNDFLAG_LOOP);
    int channel = Cue(sound);
    int loopChannel = Cue(looped);
    ASSERT_NE(channel, loopChannel);
    EXPECT_TRUE(Playing(channel)) << "cued and waiting";
    // The channel is still paused from its Cue, so 5 s of clock time moves it nowhere.
    SetHeadlessClock(5000);
    EXPECT_TRUE(Playing(channel)) << "paused channels keep their place";
    SetPaused(channel, false);
    SetPaused(loopChannel, false);
    // Unpaused at 5000 ms at rate 1, the channel has played 500 of its 1000 frames by 5500 ms.
    SetHeadlessClock(5500);
    EXPECT_TRUE(Playing(channel));
    // At rate 2 from 5500 ms: at 5740 ms it has played 500 + 240 * 2 = 980 frames, and at 5760 ms
    // 500 + 260 * 2 = 1020 frames, past the end.
    SetRate(channel, 2.0f);
    SetHeadlessClock(5740);
    EXPECT_TRUE(Playing(channel)) << "0.98 s in";
    SetHeadlessClock(5760);
    EXPECT_FALSE(Playing(channel)) << "1.02 s in";
    // The looped channel is still playing after almost a minute.
    SetHeadlessClock(60000);
    EXPECT_TRUE(Playing(loopChannel));
    Stop(loopChannel);
    EXPECT_FALSE(Playing(loopChannel));
    // Unpausing a stopped channel does not bring it back.
    SetPaused(loopChannel, false);
    EXPECT_FALSE(Playing(loopChannel)) << "a stopped channel needs a new Cue";
}

TEST_F(AudioTest, AllocChannelHandsOutOnlyChannelsThatAreNotPlaying) {
    // 100 frames at 1000 Hz end 0.1 s after they are unpaused.
    int sound = LoadSoundFile(SteadyWav("short.wav", 100, 1000));  // 0.1 s
    std::vector<int> channels;
    for (int i = 0; i < AUDIO_CHANNEL_COUNT; i++) {
        int channel = Cue(sound);
        ASSERT_NE(channel, 0) << i;
        SetPaused(channel, false);
        channels.push_back(channel);
    }
    std::sort(channels.begin(), channels.end());
    // After sorting, std::unique returns end() only if no two handles were equal.
    EXPECT_EQ(std::unique(channels.begin(), channels.end()), channels.end()) << "every channel distinct";
    EXPECT_EQ(AllocChannel(), 0) << "all are playing";
    EXPECT_EQ(Cue(sound), 0);
    // At 200 ms every channel has passed its 0.1 s, so all are free again.
    SetHeadlessClock(200);
    int reused = AllocChannel();
    EXPECT_NE(reused, 0) << "finished channels come back";
    // A second AllocChannel must give a different channel, so the first is held as taken even
    // though nothing was cued on it.
    EXPECT_NE(AllocChannel(), reused) << "a handed-out channel is not handed out again at once";
}

// ---------------------------------------------------------------------------
// The mixer
// ---------------------------------------------------------------------------

TSound SteadySound(int frames, int rate, int value, bool loop = false) {
    // The sound is built directly, without decoding: mono, with every sample `value`.
    TSound sound;
    sound.samples.assign(static_cast<size_t>(frames), static_cast<int16_t>(value));
    sound.channels = 1;
    sound.rate = rate;
    sound.frames = frames;
    sound.loop = loop;
    return sound;
}

// How long the output stays non-silent, and its level on each side.
struct Heard {
    int frames = 0;
    int left = 0;
    int right = 0;
};

Heard Listen(const std::vector<int16_t>& out) {
    Heard heard;
    for (size_t f = 0; f < out.size() / 2; f++) {
        if (out[2 * f] != 0 || out[2 * f + 1] != 0) heard.frames = static_cast<int>(f) + 1;
        heard.left = std::max(heard.left, std::abs(static_cast<int>(out[2 * f])));
        heard.right = std::max(heard.right, std::abs(static_cast<int>(out[2 * f + 1])));
    }
    return heard;
}

TEST(AudioMixer, VolumePanAndRateShapeTheOutput) {
    struct Case {
        const char* what;
        int sourceRate;
        float volume, pan, rate;
        int frames, left, right;
    } cases[] = {
        {"plain", 44100, 1, 0, 1, 1000, 10000, 10000},
        {"half volume", 44100, 0.5f, 0, 1, 1000, 5000, 5000},
        {"silent", 44100, 0, 0, 1, 0, 0, 0},
        {"hard left", 44100, 1, -1, 1, 1000, 10000, 0},
        {"hard right", 44100, 1, 1, 1, 1000, 0, 10000},
        {"half left keeps the left whole", 44100, 1, -0.5f, 1, 1000, 10000, 5000},
        {"double rate", 44100, 1, 0, 2, 500, 10000, 10000},
        {"half rate", 44100, 1, 0, 0.5f, 2000, 10000, 10000},
        {"half-rate source", 22050, 1, 0, 1, 2000, 10000, 10000},
        {"quarter volume, half rate, right", 44100, 0.25f, 1, 0.5f, 2000, 0, 2500},
    };
    for (const Case& c : cases) {
        TSound sound = SteadySound(1000, c.sourceRate, 10000);
        // Only the middle voice is started. The expectations hold only if the two default voices
        // add nothing.
        std::vector<TMixVoice> voices(3);
        StartMixVoice(voices[1], sound, 44100);
        SetMixVoiceLevels(voices[1], c.volume, c.pan);
        SetMixVoiceRate(voices[1], c.rate);
        // The voice is unpaused explicitly so it plays from the first output frame.
        voices[1].paused = false;
        // The buffer is prefilled with 1s. The silent case and the frame counts hold only if
        // MixChannels writes every output frame rather than adding to what is there.
        std::vector<int16_t> out(2 * 3000, 1);
        MixChannels(voices.data(), static_cast<int>(voices.size()), out.data(), 3000);
        Heard heard = Listen(out);
        EXPECT_NEAR(heard.frames, c.frames, 1) << c.what;
        EXPECT_NEAR(heard.left, c.left, 1) << c.what;
        EXPECT_NEAR(heard.right, c.right, 1) << c.what;
        // Every case ends within 3000 output frames, so the voice must have gone inactive.
        EXPECT_FALSE(voices[1].active) << c.what << ": a finished sound stops playing";
    }
}

TEST(AudioMixer, ResamplingInterpolatesBetweenFrames) {
    TSound ramp;
    ramp.samples = {0, 1000, 2000, 3000};
    ramp.channels = 1;
    ramp.rate = 100;
    ramp.frames = 4;
    std::vector<TMixVoice> voices(1);
    // A 100 Hz source at 200 Hz output spans two output frames per source frame. Odd output frames
    // land halfway, so between 0 and 1000 the mixer gives 500.
    StartMixVoice(voices[0], ramp, 200);
    voices[0].paused = false;
    std::vector<int16_t> out(2 * 8);
    MixChannels(voices.data(), 1, out.data(), 8);
    // The last source frame has no successor, so output frames 6 and 7 both hold 3000.
    const int want[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000};
    for (int f = 0; f < 8; f++) {
        EXPECT_EQ(out[2 * f], want[f]) << f;
        // No levels were set, and the mono sample appears unchanged on both sides.
        EXPECT_EQ(out[2 * f + 1], want[f]) << f;
    }
}

TEST(AudioMixer, LoopsPausesAndClips) {
    // A 100-frame looped sound must fill all 1000 output frames.
    TSound loud = SteadySound(100, 44100, 30000, true);
    std::vector<TMixVoice> voices(2);
    for (TMixVoice& v : voices) {
        StartMixVoice(v, loud, 44100);
        v.paused = false;
    }
    std::vector<int16_t> out(2 * 1000);
    MixChannels(voices.data(), 2, out.data(), 1000);
    EXPECT_EQ(Listen(out).frames, 1000) << "a looping sound runs on";
    EXPECT_TRUE(voices[0].active);
    // Two voices at 30000 sum to 60000. A minimum of 32767 over the whole buffer means every
    // sample on both sides was clamped.
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 32767) << "the sum clips instead of wrapping";

    voices[1].paused = true;
    uint64_t held = voices[1].position;
    MixChannels(voices.data(), 2, out.data(), 1000);
    // The buffer held 32767 from the last mix. Reading 30000 shows the buffer was rewritten and
    // only voice 0 was added.
    EXPECT_EQ(out[0], 30000) << "a paused voice adds nothing";
    EXPECT_EQ(voices[1].position, held) << "and keeps its place";

    // Voice 0 at rate 0 stays active but makes no sound, and voice 1 is switched off, so the
    // output is fully silent.
    SetMixVoiceRate(voices[0], 0.0f);
    voices[1].active = false;
    MixChannels(voices.data(), 2, out.data(), 1000);
    EXPECT_EQ(Listen(out).frames, 0) << "rate 0 holds silently";
    EXPECT_TRUE(voices[0].active);
}

TEST_F(AudioTest, MixerPlaysLoadedSoundsThroughItsChannels) {
    // Loaded under the recording driver: the sound must survive the change.
    int sound = LoadSoundFile(SteadyWav("mix.wav", 441, 44100, 12000));
    ASSERT_NE(sound, 0);
    ASSERT_TRUE(SelectDetachedMixer(44100));
    EXPECT_EQ(SelectedAudioDriver(), "FreeMixer");
    int channel = Cue(sound);
    SetVolume(channel, 0.5f);
    SetPan(channel, 1.0f);
    std::vector<int16_t> out(2 * 1000);
    // The channel is still paused from its Cue, so a full pull stays silent but counts as playing.
    MixerPull(out.data(), 1000);
    EXPECT_EQ(Listen(out).frames, 0) << "cued channels wait";
    EXPECT_TRUE(Playing(channel));
    SetPaused(channel, false);
    // After 400 frames the 441-frame sound is not yet done.
    MixerPull(out.data(), 400);
    EXPECT_TRUE(Playing(channel));
    // Writing at out + 800 (400 stereo frames) continues the same buffer, so `out` holds the first
    // 1000 frames after unpausing. Half volume panned right gives 12000 * 0.5 = 6000 on the right
    // and 0 on the left.
    MixerPull(out.data() + 800, 600);
    Heard heard = Listen(out);
    EXPECT_EQ(heard.frames, 441);
    EXPECT_EQ(heard.left, 0);
    EXPECT_EQ(heard.right, 6000);
    EXPECT_FALSE(Playing(channel));

    // Cue with an explicit channel reuses that channel and returns it.
    int again = Cue(sound, channel);
    EXPECT_EQ(again, channel);
    SetPaused(channel, false);
    MixerPull(out.data(), 100);
    Stop(channel);
    // The buffer is zeroed so the silence check cannot rest on output left from the earlier pulls.
    std::fill(out.begin(), out.end(), 0);
    MixerPull(out.data(), 1000);
    EXPECT_EQ(Listen(out).frames, 0) << "Stop silences at once";
    EXPECT_FALSE(Playing(channel));
}

}  // namespace
