// FreeMixer: our own software mixer on an SDL audio output. Every channel is a
// voice reading a decoded sound at its own rate (linear interpolation between
// source frames), with volume, balance pan, pause and loop. SDL calls the mixer
// from its audio thread with the device locked, so the program thread locks
// the device whenever it changes a voice; only the `active` flag, which the
// mixer clears at a sound's end, is read without the lock.
#include "media/audio_internal.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int MIXER_WANTED_RATE = 44100;
constexpr int MIXER_BUFFER_FRAMES = 512;  // about 12 ms at 44.1 kHz
constexpr int MIXER_CHUNK_FRAMES = 256;   // frames summed at a time on the stack
constexpr double MIXER_ONE = 4294967296.0;  // 1.0 in 32.32 fixed point

struct MixerState {
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;  // SDL's audio subsystem was started by us
    int outputRate = 0;
    std::array<TMixVoice, AUDIO_CHANNEL_COUNT + 1> voices;  // indexed by channel
};

MixerState Mixer;

void ResetVoice(TMixVoice& voice) {
    voice.active.store(false, std::memory_order_relaxed);
    voice.paused = true;
    voice.loop = false;
    voice.samples = nullptr;
    voice.channels = 1;
    voice.frames = 0;
    voice.position = 0;
    voice.step = 0;
    voice.baseStep = 1.0;
    voice.gainLeft = 1.0f;
    voice.gainRight = 1.0f;
}

// Holds the device lock for the scope, so the audio thread sees a voice change
// whole. Without a device (detached for tests) there is no thread to keep out.
class MixerLock {
public:
    MixerLock() {
        if (Mixer.device) SDL_LockAudioDevice(Mixer.device);
    }
    ~MixerLock() {
        if (Mixer.device) SDL_UnlockAudioDevice(Mixer.device);
    }
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;
};

void MixerCallback(void*, Uint8* stream, int length) {
    MixChannels(Mixer.voices.data(), static_cast<int>(Mixer.voices.size()), reinterpret_cast<int16_t*>(stream),
                length / 4);
}

template <int CHANNELS>
void MixVoice(TMixVoice& voice, float* sum, int frames) {
    const uint64_t end = static_cast<uint64_t>(voice.frames) << 32;
    const int64_t last = voice.frames - 1;
    const int16_t* samples = voice.samples;
    const float scale = 1.0f / 4294967296.0f;
    for (int i = 0; i < frames; i++) {
        if (voice.position >= end) {
            if (!voice.loop) break;
            voice.position %= end;
        }
        const int64_t index = static_cast<int64_t>(voice.position >> 32);
        const float frac = static_cast<float>(voice.position & 0xFFFFFFFFu) * scale;
        // The frame after the last is the first again when looping; otherwise
        // the last frame is held so the sound does not end in a step.
        const int64_t next = index < last ? index + 1 : (voice.loop ? 0 : last);
        if constexpr (CHANNELS == 1) {
            const float a = samples[index];
            const float s = a + (static_cast<float>(samples[next]) - a) * frac;
            sum[2 * i] += s * voice.gainLeft;
            sum[2 * i + 1] += s * voice.gainRight;
        } else {
            const float al = samples[2 * index];
            const float ar = samples[2 * index + 1];
            const float l = al + (static_cast<float>(samples[2 * next]) - al) * frac;
            const float r = ar + (static_cast<float>(samples[2 * next + 1]) - ar) * frac;
            sum[2 * i] += l * voice.gainLeft;
            sum[2 * i + 1] += r * voice.gainRight;
        }
        voice.position += voice.step;
    }
    // A sound that has run out stops being Playing as soon as its last frame
    // has been mixed, not a buffer later.
    if (!voice.loop && voice.position >= end) voice.active.store(false, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// The driver's entry points
// ---------------------------------------------------------------------------

bool MixerOpen(const std::string& backEnd) {
    for (TMixVoice& voice : Mixer.voices) ResetVoice(voice);
    if (Audio.detachedMixerRate > 0) {
        Mixer.outputRate = Audio.detachedMixerRate;
        return true;
    }
    // SDL reads the back-end choice only while its audio subsystem starts.
    if (!backEnd.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, backEnd.c_str(), SDL_HINT_OVERRIDE);
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!backEnd.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) return false;
    Mixer.subsystem = true;
    const char* running = SDL_GetCurrentAudioDriver();
    bool ok = running && (backEnd.empty() || backEnd == running);

    SDL_AudioSpec want{};
    want.freq = MIXER_WANTED_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = MIXER_BUFFER_FRAMES;
    want.callback = MixerCallback;
    SDL_AudioSpec have{};
    if (ok) Mixer.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    ok = ok && Mixer.device != 0 && have.freq > 0;
    if (!ok) {
        if (Mixer.device) SDL_CloseAudioDevice(Mixer.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Mixer.device = 0;
        Mixer.subsystem = false;
        return false;
    }
    Mixer.outputRate = have.freq;
    SDL_PauseAudioDevice(Mixer.device, 0);
    return true;
}

void MixerClose() {
    // Closing waits for a running callback, so no voice is read afterwards.
    if (Mixer.device) SDL_CloseAudioDevice(Mixer.device);
    if (Mixer.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Mixer.device = 0;
    Mixer.subsystem = false;
    Mixer.outputRate = 0;
    for (TMixVoice& voice : Mixer.voices) ResetVoice(voice);
}

void MixerCue(int channel, int sound) {
    const TSound* s = SoundAt(sound);
    const TChannel* c = ChannelAt(channel);
    if (!s || !c) return;
    MixerLock lock;
    TMixVoice& voice = Mixer.voices[static_cast<size_t>(channel)];
    StartMixVoice(voice, *s, Mixer.outputRate);
    SetMixVoiceLevels(voice, c->volume, c->pan);
    SetMixVoiceRate(voice, c->rate);
}

void MixerStop(int channel) {
    MixerLock lock;
    TMixVoice& voice = Mixer.voices[static_cast<size_t>(channel)];
    voice.active.store(false, std::memory_order_relaxed);
    voice.paused = true;
}

void MixerSetPaused(int channel, bool paused) {
    MixerLock lock;
    Mixer.voices[static_cast<size_t>(channel)].paused = paused;
}

// Volume and pan both go into the two gains, so either change recomputes both.
void MixerSetLevels(int channel, float) {
    const TChannel* c = ChannelAt(channel);
    if (!c) return;
    MixerLock lock;
    SetMixVoiceLevels(Mixer.voices[static_cast<size_t>(channel)], c->volume, c->pan);
}

void MixerSetRate(int channel, float rate) {
    MixerLock lock;
    SetMixVoiceRate(Mixer.voices[static_cast<size_t>(channel)], rate);
}

bool MixerPlaying(int channel) {
    return Mixer.voices[static_cast<size_t>(channel)].active.load(std::memory_order_relaxed);
}

}  // namespace

const TAudioDriver FreeMixerAudioDriver = {
    .name = "FreeMixer",
    .Open = MixerOpen,
    .Close = MixerClose,
    .UploadSound = nullptr,  // voices read the decoded samples in the sound table
    .Cue = MixerCue,
    .Stop = MixerStop,
    .SetPaused = MixerSetPaused,
    .SetVolume = MixerSetLevels,
    .SetPan = MixerSetLevels,
    .SetRate = MixerSetRate,
    .Playing = MixerPlaying,
};

void StartMixVoice(TMixVoice& voice, const TSound& sound, int outputRate) {
    voice.paused = true;
    voice.loop = sound.loop;
    voice.samples = sound.samples.data();
    voice.channels = sound.channels == 2 ? 2 : 1;
    voice.frames = sound.frames;
    voice.position = 0;
    voice.baseStep = outputRate > 0 ? static_cast<double>(sound.rate) / outputRate : 1.0;
    SetMixVoiceLevels(voice, 1.0f, 0.0f);
    SetMixVoiceRate(voice, 1.0f);
    voice.active.store(sound.frames > 0 && voice.samples != nullptr, std::memory_order_relaxed);
}

void SetMixVoiceLevels(TMixVoice& voice, float volume, float pan) {
    if (!(volume > 0.0f)) volume = 0.0f;
    volume = std::min(volume, 1.0f);
    if (std::isnan(pan)) pan = 0.0f;
    pan = std::clamp(pan, -1.0f, 1.0f);
    voice.gainLeft = volume * std::min(1.0f, 1.0f - pan);
    voice.gainRight = volume * std::min(1.0f, 1.0f + pan);
}

void SetMixVoiceRate(TMixVoice& voice, float rate) {
    if (!(rate > 0.0f)) rate = 0.0f;
    rate = std::min(rate, AUDIO_MAX_RATE);
    voice.step = static_cast<uint64_t>(std::llround(static_cast<double>(rate) * voice.baseStep * MIXER_ONE));
}

void MixChannels(TMixVoice* voices, int voiceCount, int16_t* out, int frames) {
    float sum[2 * MIXER_CHUNK_FRAMES];
    for (int done = 0; done < frames;) {
        const int count = std::min(MIXER_CHUNK_FRAMES, frames - done);
        std::fill(sum, sum + 2 * count, 0.0f);
        for (int v = 0; v < voiceCount; v++) {
            TMixVoice& voice = voices[v];
            // A rate of 0 holds the voice where it is, silently.
            if (!voice.active.load(std::memory_order_relaxed) || voice.paused || voice.step == 0 ||
                voice.frames <= 0 || !voice.samples)
                continue;
            if (voice.channels == 2) {
                MixVoice<2>(voice, sum, count);
            } else {
                MixVoice<1>(voice, sum, count);
            }
        }
        int16_t* target = out + 2 * done;
        for (int i = 0; i < 2 * count; i++) {
            const float s = std::clamp(sum[i], -32768.0f, 32767.0f);
            target[i] = static_cast<int16_t>(std::lrintf(s));
        }
        done += count;
    }
}

void MixerPull(int16_t* out, int frames) {
    if (frames <= 0) return;
    if (Audio.openDriver != &FreeMixerAudioDriver) {
        std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
        return;
    }
    MixerLock lock;
    MixChannels(Mixer.voices.data(), static_cast<int>(Mixer.voices.size()), out, frames);
}
