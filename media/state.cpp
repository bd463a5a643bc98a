// The media layer's one state record, the choice between the real and the
// headless back ends, and the reset that returns every table to its start.
#include "media/media_internal.h"

#include "media/audio_internal.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

MediaState Media;

void EnsurePlatform() {
    if (Media.platformReady) return;
    Media.platformReady = Media.platform->Init();
    if (Media.platformReady) Media.platform->OpenJoysticks();
}

void UseHeadlessMedia() {
    if (Media.headless) return;
    ResetMedia();
    if (Media.platformReady) Media.platform->Quit();
    Media.platformReady = false;
    Media.headless = true;
    Media.platform = &HeadlessPlatformDriver;
}

bool HeadlessMedia() { return Media.headless; }

void ExitProgram(int status) {
    if (Media.headless) throw THeadlessExit{status};
    std::exit(status);
}

void UseRealMedia() {
    if (!Media.headless) return;
    ResetMedia();
    if (Media.platformReady) Media.platform->Quit();
    Media.platformReady = false;
    Media.headless = false;
    Media.platform = &SdlPlatformDriver;
}

void ResetMedia() {
    CloseDisplay();
    ResetAudio();
    // Closing removes the new file of a replacement never committed.
    for (size_t i = 1; i < Media.streams.size(); i++) CloseStream(static_cast<int>(i));
    const TPlatformDriver* platform = Media.platform;
    bool platformReady = Media.platformReady;
    bool headless = Media.headless;
    Media = MediaState{};
    Media.platform = platform;
    Media.platformReady = platformReady;
    Media.headless = headless;
    if (Media.platformReady) Media.platform->OpenJoysticks();
    ForgetTermination();
}

void SetHeadlessClock(uint32_t ms) { Media.virtualClock = ms; }

void KeepHeadlessTexts(bool keep) { Media.keepTexts = keep; }

const std::vector<THeadlessText>& HeadlessTexts() { return Media.texts; }

void ClearHeadlessTexts() { Media.texts.clear(); }

void SetHeadlessFlipWatch(void (*watch)()) { Media.flipWatch = watch ? watch : NoFlipWatch; }

void SetHeadlessQuadCost(double microseconds) { Media.quadCostUs = microseconds; }

void SetHeadlessDateTime(int year, int month, int day, int hour, int minute, int second) {
    Media.clockYear = year;
    Media.clockMonth = month;
    Media.clockDay = day;
    Media.clockHour = hour;
    Media.clockMinute = minute;
    Media.clockSecond = second;
}

void SetHeadlessDisplayModes(const std::vector<TGraphicsMode>& modes) { Media.headlessModes = modes; }

void SetHeadlessAudioOutputs(const std::vector<std::string>& outputs) { Media.headlessAudioOutputs = outputs; }

void SetHeadlessJoysticks(const std::vector<THeadlessJoystick>& joysticks) {
    Media.headlessJoysticks = joysticks;
    if (!Media.headless) return;
    // Plugged in at once, so records posted next already reach them.
    if (Media.platformReady) Media.platform->OpenJoysticks();
    else EnsurePlatform();
}

void ScriptInput(const std::vector<TInputEvent>& events) {
    Media.script = events;
    Media.scriptNext = 0;
}

void ScriptInputByClock(const std::vector<TTimedInput>& events) {
    Media.clockScript = events;
    Media.clockScriptNext = 0;
}

void SetHeadlessFileFaults(const std::vector<std::string>& unreadable, const std::vector<std::string>& unwritable) {
    Media.unreadableNames = unreadable;
    Media.unwritableNames = unwritable;
}

int FlipCount() { return Media.flipCount; }

// The bytes our own tables hold: image pixels kept for redraws and grabs,
// decoded sounds, and the tables themselves.
int64_t MemoryInUse() {
    int64_t bytes = static_cast<int64_t>(sizeof(MediaState));
    for (const TImage& image : Media.images) bytes += static_cast<int64_t>(image.rgba.capacity() + sizeof(TImage));
    bytes += static_cast<int64_t>(Media.fonts.size() * sizeof(TFont));
    return bytes + AudioMemoryInUse();
}

// Gives back what freed slots at the ends of the tables still reserve.
int64_t CollectGarbage() {
    int64_t before = MemoryInUse();
    while (Media.images.size() > 1 && !Media.images.back().used) Media.images.pop_back();
    while (Media.fonts.size() > 1 && !Media.fonts.back().used) Media.fonts.pop_back();
    for (TImage& image : Media.images)
        if (!image.used) std::vector<uint8_t>().swap(image.rgba);
    Media.images.shrink_to_fit();
    Media.fonts.shrink_to_fit();
    return before - MemoryInUse();
}
