// The silent drivers. "Null" plays nothing but runs each channel's sound on
// the clock (Millis), so Playing turns false when the sound would have ended,
// just as with a real output. "Recording" does the same on the headless
// virtual clock and also keeps every channel call, with the sound the channel
// plays, for tests to read through AudioRecords.
#include "media/audio_internal.h"

#include <cmath>

namespace {

// A voice that only knows where it would be in its sound.
struct TTimedVoice {
    int sound = 0;
    bool active = false;
    bool paused = true;
    double position = 0;  // source frames
    uint32_t since = 0;   // Millis() when position was last brought up to date
    float rate = 1.0f;
};

struct SilentState {
    std::array<TTimedVoice, AUDIO_CHANNEL_COUNT + 1> voices{};  // indexed by channel
};

SilentState Silent;

TTimedVoice& VoiceOf(int channel) { return Silent.voices[static_cast<size_t>(channel)]; }

void CatchUp(TTimedVoice& voice) {
    uint32_t now = static_cast<uint32_t>(Millis());
    if (voice.active && !voice.paused) {
        const TSound* sound = SoundAt(voice.sound);
        if (!sound) {
            voice.active = false;
        } else {
            uint32_t elapsed = now - voice.since;
            voice.position += static_cast<double>(elapsed) * sound->rate * voice.rate / 1000.0;
            double frames = static_cast<double>(sound->frames);
            if (voice.position >= frames) {
                if (sound->loop) {
                    voice.position = std::fmod(voice.position, frames);
                } else {
                    voice.active = false;
                }
            }
        }
    }
    voice.since = now;
}

bool SilentOpen(const std::string&) {
    Silent.voices.fill(TTimedVoice{});
    return true;
}

void SilentClose() { Silent.voices.fill(TTimedVoice{}); }

void SilentCue(int channel, int sound) {
    const TChannel* c = ChannelAt(channel);
    if (!c || !SoundAt(sound)) return;
    TTimedVoice& voice = VoiceOf(channel);
    voice = TTimedVoice{};
    voice.sound = sound;
    voice.active = true;
    voice.rate = c->rate;
    voice.since = static_cast<uint32_t>(Millis());
}

void SilentStop(int channel) {
    TTimedVoice& voice = VoiceOf(channel);
    voice.active = false;
    voice.paused = true;
}

void SilentSetPaused(int channel, bool paused) {
    TTimedVoice& voice = VoiceOf(channel);
    CatchUp(voice);
    voice.paused = paused;
}

void SilentSetRate(int channel, float rate) {
    TTimedVoice& voice = VoiceOf(channel);
    CatchUp(voice);
    voice.rate = rate;
}

bool SilentPlaying(int channel) {
    TTimedVoice& voice = VoiceOf(channel);
    CatchUp(voice);
    return voice.active;
}

// ---------------------------------------------------------------------------
// Recording: the silent voices plus a record of each call.
// ---------------------------------------------------------------------------

void Keep(const char* call, int channel, float value) {
    const TChannel* c = ChannelAt(channel);
    Audio.records.push_back({call, c ? c->sound : 0, channel, value});
}

void RecordCue(int channel, int sound) {
    SilentCue(channel, sound);
    Keep("Cue", channel, 0.0f);
}

void RecordStop(int channel) {
    SilentStop(channel);
    Keep("Stop", channel, 0.0f);
}

void RecordSetPaused(int channel, bool paused) {
    SilentSetPaused(channel, paused);
    Keep("SetPaused", channel, paused ? 1.0f : 0.0f);
}

void RecordSetVolume(int channel, float volume) { Keep("SetVolume", channel, volume); }

void RecordSetPan(int channel, float pan) { Keep("SetPan", channel, pan); }

void RecordSetRate(int channel, float rate) {
    SilentSetRate(channel, rate);
    Keep("SetRate", channel, rate);
}

}  // namespace

const TAudioDriver NullAudioDriver = {
    .name = "Null",
    .Open = SilentOpen,
    .Close = SilentClose,
    .UploadSound = nullptr,
    .Cue = SilentCue,
    .Stop = SilentStop,
    .SetPaused = SilentSetPaused,
    .SetVolume = nullptr,
    .SetPan = nullptr,
    .SetRate = SilentSetRate,
    .Playing = SilentPlaying,
};

const TAudioDriver RecordingAudioDriver = {
    .name = "Recording",
    .Open = SilentOpen,
    .Close = SilentClose,
    .UploadSound = nullptr,
    .Cue = RecordCue,
    .Stop = RecordStop,
    .SetPaused = RecordSetPaused,
    .SetVolume = RecordSetVolume,
    .SetPan = RecordSetPan,
    .SetRate = RecordSetRate,
    .Playing = SilentPlaying,
};
