// Audio: the driver list and its selection, the sound and channel tables, and
// the public sound operations, which clean their arguments, keep what the
// program set on each channel and hand the rest to the open driver. The
// default driver opens on first use: FreeMixer on SDL's default output, or
// Null when no output opens; with headless media it is always Recording.
#include "media/audio_internal.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

AudioState Audio;

namespace {

// After a driver opens, missing entry points become these, so the core calls
// through without checks and a back end implements only what it has.
void StubClose() {}
void StubUploadSound(int) {}
void StubCue(int, int) {}
void StubChannel(int) {}
void StubSetPaused(int, bool) {}
void StubSetValue(int, float) {}
bool StubPlaying(int) { return false; }

TAudioDriver FilledDriver(const TAudioDriver& d) {
    TAudioDriver f = d;
    if (!f.Close) f.Close = StubClose;
    if (!f.UploadSound) f.UploadSound = StubUploadSound;
    if (!f.Cue) f.Cue = StubCue;
    if (!f.Stop) f.Stop = StubChannel;
    if (!f.SetPaused) f.SetPaused = StubSetPaused;
    if (!f.SetVolume) f.SetVolume = StubSetValue;
    if (!f.SetPan) f.SetPan = StubSetValue;
    if (!f.SetRate) f.SetRate = StubSetValue;
    if (!f.Playing) f.Playing = StubPlaying;
    return f;
}

// SDL names its back ends in lower case; menus show them as people write them.
constexpr std::pair<const char*, const char*> AUDIO_BACK_END_TITLES[] = {
    {"pulseaudio", "PulseAudio"}, {"pipewire", "PipeWire"}, {"alsa", "ALSA"}, {"jack", "JACK"},
    {"dsp", "OSS"},               {"sndio", "sndio"},       {"nas", "NAS"},   {"esd", "ESD"},
    {"arts", "aRts"},             {"netbsd", "NetBSD"},     {"qsa", "QSA"},   {"fusionsound", "FusionSound"},
};

std::string BackEndTitle(const std::string& backEnd) {
    for (const auto& [raw, title] : AUDIO_BACK_END_TITLES)
        if (backEnd == raw) return title;
    return backEnd;
}

// A menu holds this many driver names; every one of them opens here.
constexpr size_t AUDIO_MAX_LISTED = 6;

// Whether SDL's back end opens an output device: its audio subsystem started
// on that back end alone, a device opened and closed again at once.
bool BackEndOpens(const std::string& backEnd) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, backEnd.c_str(), SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) return false;
    const char* running = SDL_GetCurrentAudioDriver();
    bool ok = running != nullptr && backEnd == running;
    if (ok) {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        SDL_AudioSpec have{};
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
        ok = device != 0;
        if (device != 0) SDL_CloseAudioDevice(device);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return ok;
}

// The outputs that open on this machine, in SDL's order of preference, then
// OpenAL's default device. The real probe runs once, before any driver is
// open (a second audio subsystem could not start beside an open one); the
// headless platform's outputs are the ones it pretends to have.
const std::vector<std::string>& WorkingOutputs() {
    if (Media.headless) return Media.headlessAudioOutputs;
    if (Audio.outputsProbed) return Audio.workingOutputs;
    Audio.workingOutputs.clear();
    for (int i = 0; i < SDL_GetNumAudioDrivers(); i++) {
        const char* backEnd = SDL_GetAudioDriver(i);
        if (!backEnd) continue;
        const std::string raw = backEnd;
        // The silent and the file-writing back ends are SDL's test outputs.
        if (raw == "dummy" || raw == "disk") continue;
        // With a driver open only that one is known to work.
        if (Audio.openDriver ? Audio.current.device == raw : BackEndOpens(raw)) Audio.workingOutputs.push_back(raw);
    }
    if (OpenALDefaultDeviceOpens()) Audio.workingOutputs.emplace_back("openal");
    Audio.outputsProbed = Audio.openDriver == nullptr;
    return Audio.workingOutputs;
}

// Every name the program can select, listed ones first in menu order, then
// the demand-only ones. The menu shows SDL's own choice first, then OpenAL
// (another mixer), then each back end by name, and always ends with Null.
std::vector<TAudioChoice> AudioChoices() {
    const std::vector<std::string>& outputs = WorkingOutputs();
    std::vector<TAudioChoice> listed;
    auto add = [&listed](std::string name, const TAudioDriver* driver, std::string device) {
        if (listed.size() >= AUDIO_MAX_LISTED - 1) return;
        for (const TAudioChoice& c : listed)
            if (c.name == name) return;
        listed.push_back({std::move(name), driver, std::move(device), false});
    };
    bool anyBackEnd = false;
    for (const std::string& output : outputs) anyBackEnd = anyBackEnd || output != "openal";
    if (anyBackEnd) add("FreeMixer", &FreeMixerAudioDriver, "");
    if (std::find(outputs.begin(), outputs.end(), "openal") != outputs.end()) add("OpenAL", &OpenALAudioDriver, "");
    for (const std::string& output : outputs)
        if (output != "openal") add("FreeMixer " + BackEndTitle(output), &FreeMixerAudioDriver, output);
    listed.push_back({"Null", &NullAudioDriver, "", false});
    listed.push_back({"Recording", &RecordingAudioDriver, "", true});
    return listed;
}

bool FindChoice(const std::string& name, TAudioChoice& found) {
    for (TAudioChoice& c : AudioChoices()) {
        if (c.name == name) {
            found = std::move(c);
            return true;
        }
    }
    return false;
}

void CloseAudioDriver() {
    if (Audio.openDriver) Audio.driver.Close();
    Audio.openDriver = nullptr;
    Audio.driver = TAudioDriver{};
    Audio.current = TAudioChoice{};
}

// Opens the driver for a choice and gives it every sound loaded so far, so
// handles taken under the previous driver keep playing.
bool OpenAudioChoice(const TAudioChoice& choice, const TAudioDriver* driver) {
    if (!driver || !driver->Open || !driver->Open(choice.device)) return false;
    Audio.driver = FilledDriver(*driver);
    Audio.openDriver = driver;
    Audio.current = choice;
    for (size_t i = 1; i < Audio.sounds.size(); i++)
        if (Audio.sounds[i]) Audio.driver.UploadSound(static_cast<int>(i));
    return true;
}

// Headless media never touches a real output: whatever is selected, the
// recording driver plays it.
bool OpenAudioChoice(const TAudioChoice& choice) {
    return OpenAudioChoice(choice, Media.headless ? &RecordingAudioDriver : choice.driver);
}

void EnsureAudio() {
    if (Audio.openDriver) return;
    if (Media.headless) {
        OpenAudioChoice({"Recording", &RecordingAudioDriver, "", true});
        return;
    }
    if (!OpenAudioChoice({"FreeMixer", &FreeMixerAudioDriver, "", false}))
        OpenAudioChoice({"Null", &NullAudioDriver, "", false});
}

float CleanVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;  // NaN too: silence is the safe reading
    return std::min(volume, 1.0f);
}

float CleanPan(float pan) {
    if (std::isnan(pan)) return 0.0f;
    return std::clamp(pan, -1.0f, 1.0f);
}

float CleanRate(float rate) {
    if (std::isnan(rate)) return 1.0f;
    if (!(rate > 0.0f)) return 0.0f;
    return std::min(rate, AUDIO_MAX_RATE);
}

// A file loaded again (every display reopening reloads the effects) gets its
// earlier handle back as long as the file has not changed.
std::string SoundKey(const std::string& path, int flags) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return "";
    auto size = std::filesystem::file_size(absolute, error);
    if (error) return "";
    auto stamp = std::filesystem::last_write_time(absolute, error);
    if (error) return "";
    return absolute.lexically_normal().string() + "|" + std::to_string(flags & SOUNDFLAG_LOOP) + "|" +
           std::to_string(size) + "|" + std::to_string(stamp.time_since_epoch().count());
}

}  // namespace

TSound* SoundAt(int sound) {
    if (sound <= 0 || static_cast<size_t>(sound) >= Audio.sounds.size()) return nullptr;
    return Audio.sounds[static_cast<size_t>(sound)].get();
}

TChannel* ChannelAt(int channel) {
    if (channel <= 0 || channel > AUDIO_CHANNEL_COUNT) return nullptr;
    return &Audio.channels[static_cast<size_t>(channel)];
}

int64_t AudioMemoryInUse() {
    int64_t bytes = static_cast<int64_t>(sizeof(AudioState));
    for (const auto& sound : Audio.sounds)
        if (sound) bytes += static_cast<int64_t>(sizeof(TSound) + sound->samples.capacity() * sizeof(int16_t));
    bytes += static_cast<int64_t>(Audio.records.capacity() * sizeof(TAudioRecord));
    return bytes;
}

void ResetAudio() {
    CloseAudioDriver();
    Audio.detachedMixerRate = 0;
    Audio.sounds.clear();
    Audio.sounds.resize(1);
    Audio.channels.fill(TChannel{});
    Audio.useCounter = 0;
    Audio.records.clear();
}

std::vector<std::string> AudioDriverNames() {
    std::vector<std::string> names;
    for (const TAudioChoice& c : AudioChoices())
        if (!c.demandOnly) names.push_back(c.name);
    return names;
}

bool AudioDriverExists(const std::string& name) {
    for (const TAudioChoice& c : AudioChoices())
        if (!c.demandOnly && c.name == name) return true;
    return false;
}

bool SelectAudioDriver(const std::string& name) {
    TAudioChoice choice;
    if (!FindChoice(name, choice)) return false;
    if (Audio.openDriver && Audio.current.name == name) return true;
    TAudioChoice previous = Audio.current;
    bool hadPrevious = Audio.openDriver != nullptr;
    // Two outputs of one back end cannot be open at once, so the old driver
    // closes first and is opened again when the new one fails.
    CloseAudioDriver();
    if (OpenAudioChoice(choice)) return true;
    if (hadPrevious && OpenAudioChoice(previous)) return false;
    // The default output was just tried; don't knock on it twice.
    if (choice.driver == &FreeMixerAudioDriver && choice.device.empty())
        OpenAudioChoice({"Null", &NullAudioDriver, "", false});
    EnsureAudio();
    return false;
}

std::string SelectedAudioDriver() {
    EnsureAudio();
    return Audio.current.name;
}

bool EnableOpenAL() { return Media.headless || LoadOpenALLibrary(); }

bool SelectDetachedMixer(int outputRate) {
    if (outputRate <= 0) return false;
    CloseAudioDriver();
    Audio.detachedMixerRate = outputRate;
    bool ok = OpenAudioChoice({"FreeMixer", &FreeMixerAudioDriver, "", false}, &FreeMixerAudioDriver);
    Audio.detachedMixerRate = 0;
    if (!ok) EnsureAudio();
    return ok;
}

int LoadSoundFile(const std::string& path, int flags) {
    std::string key = SoundKey(path, flags);
    if (!key.empty()) {
        for (size_t i = 1; i < Audio.sounds.size(); i++)
            if (Audio.sounds[i] && Audio.sounds[i]->key == key) return static_cast<int>(i);
    }
    auto sound = std::make_unique<TSound>();
    if (!DecodeSoundFile(path, *sound)) return 0;
    sound->loop = (flags & SOUNDFLAG_LOOP) != 0;
    sound->key = key;
    EnsureAudio();
    Audio.sounds.push_back(std::move(sound));
    int handle = static_cast<int>(Audio.sounds.size() - 1);
    Audio.driver.UploadSound(handle);
    return handle;
}

// Hands out a never-used channel while there is one; after that the channel
// that has waited longest since it was last handed out or cued, among those
// not playing.
int AllocChannel() {
    EnsureAudio();
    int fresh = 0;
    for (int ch = 1; ch <= AUDIO_CHANNEL_COUNT && !fresh; ch++)
        if (Audio.channels[static_cast<size_t>(ch)].lastUse == 0) fresh = ch;
    int best = fresh;
    uint32_t bestUse = 0;
    for (int ch = 1; ch <= AUDIO_CHANNEL_COUNT && !fresh; ch++) {
        uint32_t use = Audio.channels[static_cast<size_t>(ch)].lastUse;
        if ((best && use >= bestUse) || Audio.driver.Playing(ch)) continue;
        best = ch;
        bestUse = use;
    }
    if (!best) return 0;
    TChannel& c = Audio.channels[static_cast<size_t>(best)];
    c = TChannel{};
    c.lastUse = ++Audio.useCounter;
    return best;
}

int Cue(int sound, int channel) {
    if (!SoundAt(sound)) return 0;
    if (channel == 0) channel = AllocChannel();
    TChannel* c = ChannelAt(channel);
    if (!c) return 0;
    EnsureAudio();
    c->sound = sound;
    c->paused = true;
    c->lastUse = ++Audio.useCounter;
    Audio.driver.Cue(channel, sound);
    return channel;
}

void Stop(int channel) {
    TChannel* c = ChannelAt(channel);
    if (!c) return;
    EnsureAudio();
    c->paused = true;
    Audio.driver.Stop(channel);
}

void SetPaused(int channel, bool paused) {
    TChannel* c = ChannelAt(channel);
    if (!c) return;
    EnsureAudio();
    c->paused = paused;
    Audio.driver.SetPaused(channel, paused);
}

void SetVolume(int channel, float volume) {
    TChannel* c = ChannelAt(channel);
    if (!c) return;
    EnsureAudio();
    c->volume = CleanVolume(volume);
    Audio.driver.SetVolume(channel, c->volume);
}

void SetPan(int channel, float pan) {
    TChannel* c = ChannelAt(channel);
    if (!c) return;
    EnsureAudio();
    c->pan = CleanPan(pan);
    Audio.driver.SetPan(channel, c->pan);
}

void SetRate(int channel, float rate) {
    TChannel* c = ChannelAt(channel);
    if (!c) return;
    EnsureAudio();
    c->rate = CleanRate(rate);
    Audio.driver.SetRate(channel, c->rate);
}

bool Playing(int channel) {
    if (!ChannelAt(channel)) return false;
    EnsureAudio();
    return Audio.driver.Playing(channel);
}

const std::vector<TAudioRecord>& AudioRecords() { return Audio.records; }

void ClearAudioRecords() { Audio.records.clear(); }
