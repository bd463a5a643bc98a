// The headless platform for tests: a virtual clock that SleepMs advances at
// once, a settable local time, a fake list of display modes, pretend
// joysticks and scripted input delivered by Flip count or by the clock.
#include "media/media_internal.h"

#include <algorithm>

namespace {

bool HeadlessInit() { return true; }

void HeadlessQuit() { Media.joy.clear(); }

uint32_t HeadlessTicks() { return Media.virtualClock; }

void HeadlessSleep(int ms) {
    if (ms > 0) Media.virtualClock += static_cast<uint32_t>(ms);
}

void HeadlessLocalTime(int& year, int& month, int& day, int& hour, int& minute, int& second) {
    year = Media.clockYear;
    month = Media.clockMonth;
    day = Media.clockDay;
    hour = Media.clockHour;
    minute = Media.clockMinute;
    second = Media.clockSecond;
}

// Records stamped with a frame up to the current Flip count arrive now, in
// the order the script lists them; then the clock script's records whose
// time has come. The clock script is what reaches waits that flip no frames.
void HeadlessPumpEvents() {
    while (Media.scriptNext < Media.script.size() && Media.script[Media.scriptNext].frame <= Media.flipCount) {
        TInputEvent e = Media.script[Media.scriptNext++];
        PostInput(e);
    }
    while (Media.clockScriptNext < Media.clockScript.size() &&
           Media.clockScript[Media.clockScriptNext].ms <= Media.virtualClock) {
        TInputEvent e = Media.clockScript[Media.clockScriptNext++].event;
        PostInput(e);
    }
}

std::vector<TGraphicsMode> HeadlessDisplayModes() { return Media.headlessModes; }

void HeadlessShowPointer(bool) {}

void HeadlessWarpPointer(int x, int y) {
    Media.pointerX = static_cast<float>(x);
    Media.pointerY = static_cast<float>(y);
}

void HeadlessSetTitle(const char*) {}

bool HeadlessDisplayReady() { return true; }

void HeadlessSetIcon() {}

// Nothing to answer: a wait on the network leaves the scripted input as it is.
void HeadlessKeepAnswering() {}

void HeadlessOpenJoysticks() {
    Media.joy.clear();
    for (const THeadlessJoystick& h : Media.headlessJoysticks) {
        TJoystick j;
        j.name = h.name;
        j.buttons = std::clamp(h.buttons, 0, 31);
        Media.joy.push_back(j);
    }
}

}  // namespace

const TPlatformDriver HeadlessPlatformDriver = {
    "Headless", HeadlessInit, HeadlessQuit, HeadlessTicks, HeadlessSleep, HeadlessLocalTime,
    HeadlessPumpEvents, HeadlessDisplayModes, HeadlessShowPointer, HeadlessWarpPointer,
    HeadlessSetTitle, HeadlessOpenJoysticks, HeadlessDisplayReady, HeadlessSetIcon, HeadlessKeepAnswering,
};
