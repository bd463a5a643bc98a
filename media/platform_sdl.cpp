// The SDL platform: the window, events, the real clock, joysticks and the
// display's modes. Events become TInputEvent records handed to PostInput, the
// same path scripted input takes in tests.
#include "media/media_internal.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>

namespace {

// The window, plus which optional subsystems came up; videoReady and joystickReady gate every
// later video and joystick call, so a machine without either still runs.
struct SdlPlatformState {
    SDL_Window* window = nullptr;
    bool videoReady = false;
    bool joystickReady = false;
};

// One instance for the whole program; SdlQuit resets it to its defaults so a later SdlInit starts
// from nothing.
SdlPlatformState Sdl;

// Only timer and events are required: a failed video or joystick subsystem just leaves its flag
// false and the call still returns true.
bool SdlInit() {
    // Termination signals are the program's to answer (CatchTerminationSignals);
    // SDL turning them into a close request would leave it waiting for a key.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return false;
    Sdl.videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    Sdl.joystickReady = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    return true;
}

// The window and the joystick handles are SDL objects, so they are released before SDL_Quit tears
// the library down.
void SdlQuit() {
    PlatformDestroyWindow();
    for (TJoystick& j : Media.joy) {
        if (j.device) SDL_JoystickClose(static_cast<SDL_Joystick*>(j.device));
        j.device = nullptr;
    }
    Media.joy.clear();
    SDL_Quit();
    Sdl = SdlPlatformState{};
}

uint32_t SdlTicks() { return static_cast<uint32_t>(SDL_GetTicks64()); }

void SdlSleep(int ms) {
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

// localtime_r fills a caller-owned tm; tm_year counts from 1900 and tm_mon from 0, hence the
// shifts (tm_mon 0 gives month 1).
void SdlLocalTime(int& year, int& month, int& day, int& hour, int& minute, int& second) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    year = parts.tm_year + 1900;
    month = parts.tm_mon + 1;
    day = parts.tm_mday;
    hour = parts.tm_hour;
    minute = parts.tm_min;
    second = parts.tm_sec;
}

// Events name a joystick by SDL instance id, while the program's port is its index in Media.joy;
// -1 means no open device matches, and every caller then drops the event.
int JoyPortOf(SDL_JoystickID id) {
    for (size_t i = 0; i < Media.joy.size(); i++) {
        SDL_Joystick* device = static_cast<SDL_Joystick*>(Media.joy[i].device);
        if (device && SDL_JoystickInstanceID(device) == id) return static_cast<int>(i);
    }
    return -1;
}

// SDL hats are bit sets; the program wants a fraction of a full turn clockwise
// from up, or -1 when centred.
float HatFraction(Uint8 hat) {
    // Only the eight single directions and diagonals map; SDL_HAT_CENTERED and any other bit mix
    // fall to -1.
    switch (hat) {
        case SDL_HAT_UP: return 0.0f;
        case SDL_HAT_RIGHTUP: return 0.125f;
        case SDL_HAT_RIGHT: return 0.25f;
        case SDL_HAT_RIGHTDOWN: return 0.375f;
        case SDL_HAT_DOWN: return 0.5f;
        case SDL_HAT_LEFTDOWN: return 0.625f;
        case SDL_HAT_LEFT: return 0.75f;
        case SDL_HAT_LEFTUP: return 0.875f;
        default: return -1.0f;
    }
}

// Keys that VirtualKeyFromSdl maps to 0 are not posted at all.
void PostKey(int kind, const SDL_KeyboardEvent& key) {
    int code = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (code == 0) return;
    TInputEvent e;
    e.kind = kind;
    e.code = code;
    PostInput(e);
}

// Typed text arrives as UTF-8; the program keeps Latin-1 codes and drops the rest.
void PostText(const char* utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    // The lead byte gives the payload bits and the count of continuation bytes; a byte that cannot
    // start a character is skipped on its own.
    while (*p) {
        int code = -1;
        int extra = 0;
        if (*p < 0x80) { code = *p; extra = 0; }
        else if ((*p & 0xE0) == 0xC0) { code = *p & 0x1F; extra = 1; }
        else if ((*p & 0xF0) == 0xE0) { code = *p & 0x0F; extra = 2; }
        else if ((*p & 0xF8) == 0xF0) { code = *p & 0x07; extra = 3; }
        else { p++; continue; }
        p++;
        for (int i = 0; i < extra; i++) {
            // A missing continuation byte, including the terminating NUL, abandons the character
            // without consuming that byte, so it is read again as a lead. Example: é is C3 A9,
            // giving 0x03 then (3 << 6) | 0x29 = 233, which is posted.
            if ((*p & 0xC0) != 0x80) { code = -1; break; }
            code = (code << 6) | (*p & 0x3F);
            p++;
        }
        // Codes above Latin-1 are dropped, e.g. € decodes to 8364.
        if (code >= 0 && code <= 255) {
            TInputEvent e;
            e.kind = INPUT_CHAR;
            e.code = code;
            PostInput(e);
        }
    }
}

// Declared ahead so device hot-plug events in the pump can rebuild the joystick list.
void SdlOpenJoysticks();

void SdlPumpEvents() {
    SDL_Event ev;
    // Drains SDL's whole queue on each call; each event starts from a fresh TInputEvent.
    while (SDL_PollEvent(&ev)) {
        TInputEvent e;
        switch (ev.type) {
            case SDL_QUIT:
                e.kind = INPUT_CLOSE;
                PostInput(e);
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) { e.kind = INPUT_FOCUS_LOST; PostInput(e); }
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) { e.kind = INPUT_FOCUS_GAINED; PostInput(e); }
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) { e.kind = INPUT_CLOSE; PostInput(e); }
                break;
            case SDL_KEYDOWN:
                // Auto-repeat counts as presses, as a keyboard does for typing.
                PostKey(INPUT_KEY_DOWN, ev.key);
                // Text input is on only once PlatformCreateWindow has started it; without it these
                // keys give no characters.
                if (!SDL_IsTextInputActive()) break;
                // Return, Backspace, Tab and Escape produce no text event but
                // are characters for line editing.
                switch (ev.key.keysym.sym) {
                    // The ASCII control codes for carriage return, backspace, tab and escape.
                    case SDLK_RETURN: case SDLK_KP_ENTER: e.code = 13; break;
                    case SDLK_BACKSPACE: e.code = 8; break;
                    case SDLK_TAB: e.code = 9; break;
                    case SDLK_ESCAPE: e.code = 27; break;
                    default: break;
                }
                if (e.code) { e.kind = INPUT_CHAR; PostInput(e); }
                break;
            case SDL_KEYUP:
                PostKey(INPUT_KEY_UP, ev.key);
                break;
            case SDL_TEXTINPUT:
                PostText(ev.text.text);
                break;
            case SDL_MOUSEMOTION:
                e.kind = INPUT_MOUSE_MOVE;
                e.x = static_cast<float>(ev.motion.x);
                e.y = static_cast<float>(ev.motion.y);
                PostInput(e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? INPUT_MOUSE_DOWN : INPUT_MOUSE_UP;
                // Left, right and middle become 1, 2 and 3; other buttons get 0 and are not
                // posted.
                e.code = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_RIGHT ? 2
                       : ev.button.button == SDL_BUTTON_MIDDLE ? 3 : 0;
                if (e.code) PostInput(e);
                break;
            case SDL_JOYAXISMOTION:
                e.kind = INPUT_JOY_AXIS;
                e.port = JoyPortOf(ev.jaxis.which);
                e.code = ev.jaxis.axis;
                // Scaled from the device range 0..65535 as (position - min) * 2 / max - 1.
                e.x = static_cast<float>((ev.jaxis.value + 32768) * 2.0 / 65535.0 - 1.0);
                // The scale maps -32768 to -1, 32767 to 1 and 0 to about 0.00002; only axes 0 to 5
                // are posted, the six SdlOpenJoysticks keeps per device.
                if (e.port >= 0 && e.code < 6) PostInput(e);
                break;
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                e.kind = ev.type == SDL_JOYBUTTONDOWN ? INPUT_JOY_BUTTON_DOWN : INPUT_JOY_BUTTON_UP;
                e.port = JoyPortOf(ev.jbutton.which);
                e.code = ev.jbutton.button;
                if (e.port >= 0) PostInput(e);
                break;
            case SDL_JOYHATMOTION:
                // Only the first hat is reported, matching the single hat value SdlOpenJoysticks
                // reads.
                if (ev.jhat.hat != 0) break;
                e.kind = INPUT_JOY_HAT;
                e.port = JoyPortOf(ev.jhat.which);
                e.x = HatFraction(ev.jhat.value);
                if (e.port >= 0) PostInput(e);
                break;
            case SDL_JOYDEVICEADDED:
            case SDL_JOYDEVICEREMOVED:
                // Any plug or unplug reopens every device, so ports are reassigned in SDL's
                // current order.
                SdlOpenJoysticks();
                break;
            default:
                break;
        }
    }
}

// Lists display 0 only; empty when video did not start, and a mode SDL fails to describe is
// skipped.
std::vector<TGraphicsMode> SdlDisplayModes() {
    std::vector<TGraphicsMode> modes;
    if (!Sdl.videoReady) return modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; i++) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        TGraphicsMode g;
        g.width = m.w;
        g.height = m.h;
        // 24-bit colour with padding is what other systems call 32-bit.
        int bits = static_cast<int>(SDL_BITSPERPIXEL(m.format));
        // A 24-bit mode is reported as depth 32; every other depth passes through unchanged.
        g.depth = bits == 24 ? 32 : bits;
        g.hertz = m.refresh_rate;
        modes.push_back(g);
    }
    return modes;
}

void SdlShowPointer(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void SdlWarpPointer(int x, int y) {
    if (Sdl.window) SDL_WarpMouseInWindow(Sdl.window, x, y);
}

void SdlSetTitle(const char* title) {
    if (Sdl.window) SDL_SetWindowTitle(Sdl.window, title);
}

// SDL falls back to drivers that draw nowhere when no window system answers.
bool SdlDisplayReady() {
    if (!Sdl.videoReady) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string name = driver;
    // These driver names count as drawing nowhere, so the display is reported not ready.
    return name != "offscreen" && name != "dummy" && name != "evdev";
}

// SDL answers the window manager's pings while it pumps; the events stay in
// its queue until SdlPumpEvents takes them.
void SdlKeepAnswering() {
    if (Sdl.videoReady) SDL_PumpEvents();
}

void SdlSetIcon() {
    const TPixmap& icon = Media.windowIcon;
    // An icon with no width or height, or no window yet, sets nothing.
    if (!Sdl.window || icon.width <= 0 || icon.height <= 0) return;
    // The surface borrows the icon's RGBA pixels, 4 bytes each per row, without copying them;
    // SDL_SetWindowIcon takes its own copy, so the surface is freed at once.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(icon.pixels.data()), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(Sdl.window, surface);
    SDL_FreeSurface(surface);
}

// Every old handle is closed before the list is rebuilt, so no device stays open twice.
void SdlOpenJoysticks() {
    for (TJoystick& j : Media.joy)
        if (j.device) SDL_JoystickClose(static_cast<SDL_Joystick*>(j.device));
    Media.joy.clear();
    if (!Sdl.joystickReady) return;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; i++) {
        SDL_Joystick* device = SDL_JoystickOpen(i);
        if (!device) continue;
        TJoystick j;
        j.device = device;
        const char* name = SDL_JoystickName(device);
        j.name = name ? name : "";
        // Buttons are capped at 31 and axes at 6; the current axis and hat positions are read so a
        // new device starts with its real state.
        j.buttons = std::min(SDL_JoystickNumButtons(device), 31);
        int axes = std::min(SDL_JoystickNumAxes(device), 6);
        for (int a = 0; a < axes; a++) {
            Sint16 v = SDL_JoystickGetAxis(device, a);
            j.axes[static_cast<size_t>(a)] = static_cast<float>((v + 32768) * 2.0 / 65535.0 - 1.0);
        }
        j.hat = SDL_JoystickNumHats(device) > 0 ? HatFraction(SDL_JoystickGetHat(device, 0)) : -1.0f;
        Media.joy.push_back(j);
    }
}

}  // namespace

// Positional: the entries fill TPlatformDriver's fields in declaration order, the same order the
// headless table uses.
const TPlatformDriver SdlPlatformDriver = {
    "SDL", SdlInit, SdlQuit, SdlTicks, SdlSleep, SdlLocalTime, SdlPumpEvents,
    SdlDisplayModes, SdlShowPointer, SdlWarpPointer, SdlSetTitle, SdlOpenJoysticks,
    SdlDisplayReady, SdlSetIcon, SdlKeepAnswering,
};

void* PlatformCreateWindow(int width, int height, int depth, int hertz, bool opengl) {
    // Returns null headless or without video; any existing window is destroyed first, so only one
    // ever exists.
    if (Media.headless || !Sdl.videoReady) return nullptr;
    PlatformDestroyWindow();
    Uint32 flags = SDL_WINDOW_SHOWN | (opengl ? static_cast<Uint32>(SDL_WINDOW_OPENGL) : 0u);
    // A nonzero depth means fullscreen, and the mode must then match the asked width and height
    // exactly.
    if (depth != 0) flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* window = SDL_CreateWindow(Media.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) return nullptr;
    if (depth != 0) {
        SDL_DisplayMode want{};
        want.w = width;
        want.h = height;
        want.refresh_rate = hertz;
        SDL_DisplayMode got{};
        // Asking for 800x600 when the closest mode is 1024x768 fails: the window is destroyed and
        // null returned.
        if (!SDL_GetClosestDisplayMode(0, &want, &got) || got.w != width || got.h != height ||
            SDL_SetWindowDisplayMode(window, &got) != 0) {
            SDL_DestroyWindow(window);
            return nullptr;
        }
    }
    // Started here so SDL_TEXTINPUT and the line-editing characters in the pump arrive.
    SDL_StartTextInput();
    Sdl.window = window;
    return window;
}

void PlatformDestroyWindow() {
    // The pointer is cleared, so a second call does nothing.
    if (Sdl.window) SDL_DestroyWindow(Sdl.window);
    Sdl.window = nullptr;
}

void* PlatformWindow() { return Sdl.window; }
