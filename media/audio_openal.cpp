// The OpenAL driver. The library is opened at run time (EnableOpenAL), so the
// program starts and plays through FreeMixer on systems without it; the AL
// headers give only types and constants. Each decoded sound becomes a buffer;
// channels borrow sources from a pool, since OpenAL offers fewer sources than
// we have channels, and a source goes to another channel only once its sound
// has ended. Pan places a mono source on a half circle in front of the
// listener (OpenAL's own panning law); stereo sounds play unpanned.
#include "media/audio_internal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// ALOpen creates sources one at a time until it has this many or OpenAL reports an error, so the
// pool can be smaller than this but never empty.
constexpr int OPENAL_MAX_SOURCES = 256;
// ApplyRate sends every rate below this, including 0 and negative rates, as this pitch.
constexpr float OPENAL_MIN_PITCH = 1.0f / 1024.0f;

// Filled by ResolveAll from the loaded library; all null until LoadOpenALLibrary succeeds, and
// reset to null if any entry point is missing.
struct OpenALFunctions {
    LPALCOPENDEVICE alcOpenDevice = nullptr;
    LPALCCLOSEDEVICE alcCloseDevice = nullptr;
    LPALCCREATECONTEXT alcCreateContext = nullptr;
    LPALCMAKECONTEXTCURRENT alcMakeContextCurrent = nullptr;
    LPALCDESTROYCONTEXT alcDestroyContext = nullptr;
    LPALCISEXTENSIONPRESENT alcIsExtensionPresent = nullptr;
    LPALCGETSTRING alcGetString = nullptr;
    LPALGETERROR alGetError = nullptr;
    LPALDISTANCEMODEL alDistanceModel = nullptr;
    LPALGENSOURCES alGenSources = nullptr;
    LPALDELETESOURCES alDeleteSources = nullptr;
    LPALGENBUFFERS alGenBuffers = nullptr;
    LPALDELETEBUFFERS alDeleteBuffers = nullptr;
    LPALBUFFERDATA alBufferData = nullptr;
    LPALSOURCEI alSourcei = nullptr;
    LPALSOURCEF alSourcef = nullptr;
    LPALSOURCE3F alSource3f = nullptr;
    LPALGETSOURCEI alGetSourcei = nullptr;
    LPALSOURCEPLAY alSourcePlay = nullptr;
    LPALSOURCEPAUSE alSourcePause = nullptr;
    LPALSOURCESTOP alSourceStop = nullptr;
    LPALSOURCEREWIND alSourceRewind = nullptr;
};

struct OpenALState {
    // Device, context, sources and buffers exist only between ALOpen and ALClose.
    void* library = nullptr;  // stays loaded once found
    OpenALFunctions fn;

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> sources;
    // Kept in step with channelSource by TakeSource: if sourceOwner[i] is channel c, then
    // channelSource[c] is i + 1.
    std::vector<int> sourceOwner;                                     // channel per source, 0 for none
    // The +1 lets 0 mean no source: channel 5 holding sources[0] stores 1.
    std::array<int, AUDIO_CHANNEL_COUNT + 1> channelSource{};        // source index + 1, 0 for none
    // Set by ALCue only when a real buffer was attached, because a source rewound to AL_INITIAL
    // counts as playing (ALPlaying) and can be started (ALSetPaused) only while this is set.
    std::array<bool, AUDIO_CHANNEL_COUNT + 1> cued{};                // a sound waits at its start
    // A 0 entry means the sound has no buffer; ALCue then attaches 0 and leaves the channel not
    // cued.
    std::vector<ALuint> buffers;                                      // by sound handle, 0 for none
};

OpenALState OpenAl;

template <typename F>
bool Resolve(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(OpenAl.library, name));
    return function != nullptr;
}

// The && chain stops at the first missing name.
bool ResolveAll() {
    OpenALFunctions& f = OpenAl.fn;
    return Resolve(f.alcOpenDevice, "alcOpenDevice") && Resolve(f.alcCloseDevice, "alcCloseDevice") &&
           Resolve(f.alcCreateContext, "alcCreateContext") &&
           Resolve(f.alcMakeContextCurrent, "alcMakeContextCurrent") &&
           Resolve(f.alcDestroyContext, "alcDestroyContext") &&
           Resolve(f.alcIsExtensionPresent, "alcIsExtensionPresent") && Resolve(f.alcGetString, "alcGetString") &&
           Resolve(f.alGetError, "alGetError") && Resolve(f.alDistanceModel, "alDistanceModel") &&
           Resolve(f.alGenSources, "alGenSources") && Resolve(f.alDeleteSources, "alDeleteSources") &&
           Resolve(f.alGenBuffers, "alGenBuffers") && Resolve(f.alDeleteBuffers, "alDeleteBuffers") &&
           Resolve(f.alBufferData, "alBufferData") && Resolve(f.alSourcei, "alSourcei") &&
           Resolve(f.alSourcef, "alSourcef") && Resolve(f.alSource3f, "alSource3f") &&
           Resolve(f.alGetSourcei, "alGetSourcei") && Resolve(f.alSourcePlay, "alSourcePlay") &&
           Resolve(f.alSourcePause, "alSourcePause") && Resolve(f.alSourceStop, "alSourceStop") &&
           Resolve(f.alSourceRewind, "alSourceRewind");
}

// Indexes without a range check, so channel must lie in 0..AUDIO_CHANNEL_COUNT.
ALuint SourceOf(int channel) {
    int index = OpenAl.channelSource[static_cast<size_t>(channel)];
    return index ? OpenAl.sources[static_cast<size_t>(index - 1)] : 0;
}

ALint SourceState(ALuint source) {
    // Starts as AL_STOPPED, so a query that writes nothing reads as an ended sound.
    ALint state = AL_STOPPED;
    OpenAl.fn.alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

bool ALPlaying(int channel) {
    ALuint source = SourceOf(channel);
    if (!source) return false;
    ALint state = SourceState(source);
    if (state == AL_PLAYING || state == AL_PAUSED) return true;
    // A cued source waits in AL_INITIAL until its first play.
    return state == AL_INITIAL && OpenAl.cued[static_cast<size_t>(channel)];
}

// The channel's source, or a source whose channel no longer plays.
ALuint TakeSource(int channel) {
    // A channel that already holds a source keeps it, even after its sound has ended.
    if (ALuint source = SourceOf(channel)) return source;
    // First fit: a source is taken if it has no owner or its owner no longer plays. The previous
    // owner loses its link and cued flag, so its later calls find no source and do nothing.
    // Returns 0 when every owner still plays.
    for (size_t i = 0; i < OpenAl.sources.size(); i++) {
        int owner = OpenAl.sourceOwner[i];
        if (owner && ALPlaying(owner)) continue;
        if (owner) {
            OpenAl.channelSource[static_cast<size_t>(owner)] = 0;
            OpenAl.cued[static_cast<size_t>(owner)] = false;
        }
        OpenAl.sourceOwner[i] = channel;
        OpenAl.channelSource[static_cast<size_t>(channel)] = static_cast<int>(i + 1);
        return OpenAl.sources[i];
    }
    return 0;
}

void ApplyLevels(ALuint source, const TChannel& c) {
    const OpenALFunctions& f = OpenAl.fn;
    f.alSourcef(source, AL_GAIN, c.volume);
    // The clamp keeps the square root's argument non-negative.
    float side = std::clamp(c.pan, -1.0f, 1.0f);
    // Pan p becomes the point (p, 0, -sqrt(1 - p²)) on the unit half circle: 0 gives (0, 0, -1),
    // 0.6 gives (0.6, 0, -0.8), 1 gives (1, 0, 0).
    f.alSource3f(source, AL_POSITION, side, 0.0f, -std::sqrt(1.0f - side * side));
}

void ApplyRate(ALuint source, float rate) { OpenAl.fn.alSourcef(source, AL_PITCH, std::max(rate, OPENAL_MIN_PITCH)); }

// ---------------------------------------------------------------------------
// The driver's entry points
// ---------------------------------------------------------------------------

void ALClose();

bool ALOpen(const std::string& device) {
    // Needs a successful LoadOpenALLibrary first.
    if (!OpenAl.library) return false;
    const OpenALFunctions& f = OpenAl.fn;
    OpenAl.device = f.alcOpenDevice(device.empty() ? nullptr : device.c_str());
    if (!OpenAl.device) return false;
    OpenAl.context = f.alcCreateContext(OpenAl.device, nullptr);
    if (!OpenAl.context || !f.alcMakeContextCurrent(OpenAl.context)) {
        // ALClose also handles a half-made open, returning every table to the closed state.
        ALClose();
        return false;
    }
    // Distance plays no part: a source's position only pans it.
    f.alDistanceModel(AL_NONE);
    // Clears any pending error so the check after alGenSources sees only that call.
    f.alGetError();
    while (OpenAl.sources.size() < OPENAL_MAX_SOURCES) {
        ALuint source = 0;
        f.alGenSources(1, &source);
        if (f.alGetError() != AL_NO_ERROR) break;
        // Relative sources take their position from the listener, so ApplyLevels' coordinates stay
        // the same whatever the listener does.
        f.alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        OpenAl.sources.push_back(source);
    }
    if (OpenAl.sources.empty()) {
        ALClose();
        return false;
    }
    OpenAl.sourceOwner.assign(OpenAl.sources.size(), 0);
    return true;
}

// AL calls are made only while a context exists; the device is closed regardless. The library
// stays loaded.
void ALClose() {
    const OpenALFunctions& f = OpenAl.fn;
    if (OpenAl.context) {
        for (ALuint source : OpenAl.sources) {
            f.alSourceStop(source);
            // Buffers are detached from every source first, since OpenAL will not delete a buffer
            // still attached to one.
            f.alSourcei(source, AL_BUFFER, 0);
        }
        if (!OpenAl.sources.empty()) f.alDeleteSources(static_cast<ALsizei>(OpenAl.sources.size()), OpenAl.sources.data());
        for (ALuint buffer : OpenAl.buffers)
            if (buffer) f.alDeleteBuffers(1, &buffer);
        f.alcMakeContextCurrent(nullptr);
        f.alcDestroyContext(OpenAl.context);
    }
    if (OpenAl.device) f.alcCloseDevice(OpenAl.device);
    OpenAl.device = nullptr;
    OpenAl.context = nullptr;
    OpenAl.sources.clear();
    OpenAl.sourceOwner.clear();
    OpenAl.channelSource.fill(0);
    OpenAl.cued.fill(false);
    OpenAl.buffers.clear();
}

// Does nothing while closed; after opening, each sound is uploaded again, so buffers never outlive
// a close.
void ALUploadSound(int sound) {
    const TSound* s = SoundAt(sound);
    if (!s || !OpenAl.context) return;
    int64_t bytes = static_cast<int64_t>(s->samples.size() * sizeof(int16_t));
    // The byte count must fit ALsizei: one second of 44100 Hz stereo is 88200 samples, 176400
    // bytes; a sound over INT_MAX bytes gets no buffer.
    if (bytes > INT_MAX) return;
    const OpenALFunctions& f = OpenAl.fn;
    f.alGetError();
    ALuint buffer = 0;
    f.alGenBuffers(1, &buffer);
    if (f.alGetError() != AL_NO_ERROR) return;
    f.alBufferData(buffer, s->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s->samples.data(),
                   static_cast<ALsizei>(bytes), s->rate);
    if (f.alGetError() != AL_NO_ERROR) {
        // On failure the entry keeps its earlier value.
        f.alDeleteBuffers(1, &buffer);
        return;
    }
    // Grows with zeros, so sounds never uploaded read as having no buffer.
    if (OpenAl.buffers.size() <= static_cast<size_t>(sound)) OpenAl.buffers.resize(static_cast<size_t>(sound) + 1, 0);
    OpenAl.buffers[static_cast<size_t>(sound)] = buffer;
}

void ALCue(int channel, int sound) {
    const TChannel* c = ChannelAt(channel);
    const TSound* s = SoundAt(sound);
    if (!c || !s) return;
    ALuint buffer = static_cast<size_t>(sound) < OpenAl.buffers.size() ? OpenAl.buffers[static_cast<size_t>(sound)] : 0;
    ALuint source = TakeSource(channel);
    if (!source) return;
    const OpenALFunctions& f = OpenAl.fn;
    // The source is stopped before its buffer is swapped, then rewound to AL_INITIAL; it stays
    // silent until SetPaused(false).
    f.alSourceStop(source);
    f.alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    f.alSourcei(source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
    f.alSourceRewind(source);
    ApplyLevels(source, *c);
    ApplyRate(source, c->rate);
    OpenAl.cued[static_cast<size_t>(channel)] = buffer != 0;
}

void ALStop(int channel) {
    if (ALuint source = SourceOf(channel)) OpenAl.fn.alSourceStop(source);
    // The source stays linked to the channel but no longer plays, so TakeSource may hand it to
    // another channel.
    OpenAl.cued[static_cast<size_t>(channel)] = false;
}

void ALSetPaused(int channel, bool paused) {
    ALuint source = SourceOf(channel);
    if (!source) return;
    ALint state = SourceState(source);
    // Only a playing source is paused; a source whose sound has ended is neither paused nor
    // restarted.
    if (paused && state == AL_PLAYING) OpenAl.fn.alSourcePause(source);
    bool waiting = state == AL_PAUSED || (state == AL_INITIAL && OpenAl.cued[static_cast<size_t>(channel)]);
    // Resumes a paused source or starts a cued one from its beginning.
    if (!paused && waiting) OpenAl.fn.alSourcePlay(source);
}

// Ignores its value and re-reads volume and pan from the channel table, so the table must hold the
// new setting before the call.
void ALSetLevels(int channel, float) {
    const TChannel* c = ChannelAt(channel);
    ALuint source = SourceOf(channel);
    if (c && source) ApplyLevels(source, *c);
}

void ALSetRate(int channel, float rate) {
    if (ALuint source = SourceOf(channel)) ApplyRate(source, rate);
}

}  // namespace

const TAudioDriver OpenALAudioDriver = {
    .name = "OpenAL",
    .Open = ALOpen,
    .Close = ALClose,
    .UploadSound = ALUploadSound,
    .Cue = ALCue,
    .Stop = ALStop,
    .SetPaused = ALSetPaused,
    .SetVolume = ALSetLevels,
    .SetPan = ALSetLevels,
    .SetRate = ALSetRate,
    .Playing = ALPlaying,
};

// Once loaded, later calls return true at once; a library lacking any entry point is closed and
// the function table cleared, so the next call tries again from the start.
bool LoadOpenALLibrary() {
    if (!OpenAl.library) {
        // RTLD_NOW binds every symbol at load; RTLD_LOCAL keeps them out of the global namespace.
        OpenAl.library = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!OpenAl.library) return false;
        if (!ResolveAll()) {
            dlclose(OpenAl.library);
            OpenAl.library = nullptr;
            OpenAl.fn = OpenALFunctions{};
            return false;
        }
    }
    return true;
}

// A probe only: the device it opens is not kept in OpenAl.device, and the library stays loaded
// afterwards.
bool OpenALDefaultDeviceOpens() {
    if (!LoadOpenALLibrary()) return false;
    ALCdevice* device = OpenAl.fn.alcOpenDevice(nullptr);
    if (!device) return false;
    OpenAl.fn.alcCloseDevice(device);
    return true;
}

