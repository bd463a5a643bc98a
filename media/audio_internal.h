// Inside the audio half of the media layer: the decoded sound table, the
// channel table, the audio driver records and the list of driver names, plus
// the pieces the driver files share (the decoder, the software mixer's voice
// and mixing function, the OpenAL loader). Tests include it to look at
// decoded samples and to drive the mixer's voices directly.
#pragma once

#include "media/media_internal.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Channel handles run from 1 to AUDIO_CHANNEL_COUNT. The program keeps up to
// 257 channels for effects and music and abandons finished ones, so the table
// is large enough that a handle is rarely handed out again while its last
// owner still remembers it.
constexpr int AUDIO_CHANNEL_COUNT = 1024;

// Files and decoded sounds above these sizes are refused rather than loaded.
constexpr int64_t AUDIO_MAX_FILE_BYTES = int64_t{256} << 20;
constexpr int64_t AUDIO_MAX_SOUND_BYTES = int64_t{256} << 20;

// Rates outside this range are clamped; 0 holds a voice silently in place.
constexpr float AUDIO_MAX_RATE = 16.0f;

// A decoded sound: 16-bit samples, frames interleaved (left, right for stereo).
struct TSound {
    std::vector<int16_t> samples;
    int channels = 0;       // 1 or 2
    int rate = 0;           // frames per second
    int64_t frames = 0;     // never 0 for a loaded sound
    bool loop = false;      // SOUNDFLAG_LOOP
    std::string key;        // the file it came from, to hand the same sound out again
};

// What the program set on a channel. The driver keeps the voice itself.
struct TChannel {
    int sound = 0;          // the sound last cued, 0 before the first Cue
    float volume = 1.0f;
    float pan = 0.0f;
    float rate = 1.0f;
    bool paused = true;
    uint32_t lastUse = 0;   // order of AllocChannel and Cue, 0 for never used
};

// An audio back end. Channels and sounds are handles into AudioState; a driver
// reads what it needs from there. Missing entries are filled with no-ops once
// the driver has opened.
struct TAudioDriver {
    const char* name;                            // "FreeMixer", "OpenAL", "Null", "Recording"
    bool (*Open)(const std::string& device);     // device "" is the default output
    void (*Close)();
    void (*UploadSound)(int sound);              // after loading, and for every sound after opening
    void (*Cue)(int channel, int sound);         // starts paused at the beginning, with the channel's settings
    void (*Stop)(int channel);
    void (*SetPaused)(int channel, bool paused);
    void (*SetVolume)(int channel, float volume);
    void (*SetPan)(int channel, float pan);
    void (*SetRate)(int channel, float rate);
    bool (*Playing)(int channel);                // cued, playing or paused mid-way
};

extern const TAudioDriver FreeMixerAudioDriver;
extern const TAudioDriver OpenALAudioDriver;
extern const TAudioDriver NullAudioDriver;
extern const TAudioDriver RecordingAudioDriver;

// One entry of the driver list: the name the program stores and shows, the
// driver behind it and which output of that driver (an SDL back end for
// FreeMixer, a device for OpenAL).
struct TAudioChoice {
    std::string name;
    const TAudioDriver* driver = nullptr;
    std::string device;
    bool demandOnly = false;  // selectable by name, never listed
};

struct AudioState {
    TAudioDriver driver{};                     // the open driver with stubs filled in
    const TAudioDriver* openDriver = nullptr;  // which driver that is, null while closed
    TAudioChoice current;                      // the choice it was opened for
    // The outputs that opened when this machine was probed (SDL back-end
    // names, "openal" for OpenAL's default device). Probed once: a reset of
    // the media layer keeps them, as the machine has not changed.
    bool outputsProbed = false;
    std::vector<std::string> workingOutputs;
    int detachedMixerRate = 0;       // tests: the mixer runs without a device at this rate

    std::vector<std::unique_ptr<TSound>> sounds = std::vector<std::unique_ptr<TSound>>(1);  // index 0 is never used
    std::array<TChannel, AUDIO_CHANNEL_COUNT + 1> channels{};       // index 0 is never used
    uint32_t useCounter = 0;

    std::vector<TAudioRecord> records;
};

extern AudioState Audio;

TSound* SoundAt(int sound);        // null for 0 and unknown handles
TChannel* ChannelAt(int channel);  // null outside 1..AUDIO_CHANNEL_COUNT
int64_t AudioMemoryInUse();        // bytes of decoded samples and tables

// ---------------------------------------------------------------------------
// Decoding (sound_decode.cpp)
// ---------------------------------------------------------------------------

// WAV (any format SDL reads, converted to 16-bit, at most stereo) or Ogg
// Vorbis. False for missing, truncated, corrupt or oversized files.
bool DecodeSoundFile(const std::string& path, TSound& sound);
bool DecodeSoundBytes(const std::vector<uint8_t>& bytes, TSound& sound);

// ---------------------------------------------------------------------------
// Software mixer (audio_mixer.cpp)
// ---------------------------------------------------------------------------

// One voice of the mixer. `active` is read without the device lock by
// Playing; everything else is touched only under the lock.
struct TMixVoice {
    std::atomic<bool> active{false};
    bool paused = true;
    bool loop = false;
    const int16_t* samples = nullptr;
    int channels = 1;
    int64_t frames = 0;
    uint64_t position = 0;   // source frames, 32.32 fixed point
    uint64_t step = 0;       // advance per output frame, 32.32 fixed point
    double baseStep = 1.0;   // source frames per output frame at rate 1
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
};

// Points the voice at the start of the sound, paused, at full volume, centre
// pan and rate 1.
void StartMixVoice(TMixVoice& voice, const TSound& sound, int outputRate);
// Balance pan: the centre plays both sides at full volume; towards a side
// the other side fades linearly to silence at -1 or 1.
void SetMixVoiceLevels(TMixVoice& voice, float volume, float pan);
void SetMixVoiceRate(TMixVoice& voice, float rate);
// Adds every active, running voice into `frames` stereo frames of `out`
// (interleaved left, right), resampling linearly and clipping the sum.
void MixChannels(TMixVoice* voices, int voiceCount, int16_t* out, int frames);

// ---------------------------------------------------------------------------
// OpenAL (audio_openal.cpp), loaded at run time
// ---------------------------------------------------------------------------

bool LoadOpenALLibrary();                   // true once the library and its entry points are there
bool OpenALDefaultDeviceOpens();            // loads the library, opens the default device and closes it again
