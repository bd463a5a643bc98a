// Polled input: key and mouse hit counts and down states, the typed-character
// queue, the pointer, joysticks and the close request. Every record, from SDL
// or from a test script, enters through PostInput.
#include "media/media_internal.h"

#include <algorithm>
#include <cmath>

namespace {

// Key codes index the 256-entry arrays; anything outside is ignored everywhere in this file.
bool ValidKey(int key) { return key >= 0 && key < 256; }
// Buttons are 1 to 3, so entry 0 of each mouse array is never used.
bool ValidButton(int button) { return button >= 1 && button <= 3; }

// Windows reports the plain Shift, Control and Alt codes beside the sided ones.
int GenericModifier(int key) {
    // 0 means the key is not a sided modifier, which lets callers use the result as a condition.
    if (key == KEY_LSHIFT || key == KEY_RSHIFT) return KEY_SHIFT;
    if (key == KEY_LCONTROL || key == KEY_RCONTROL) return KEY_CONTROL;
    if (key == KEY_LALT || key == KEY_RALT) return KEY_ALT;
    return 0;
}

void KeyDown(int key) {
    if (!ValidKey(key)) return;
    // Hits build up until KeyHitCount reads and clears them.
    Media.keyHits[static_cast<size_t>(key)]++;
    Media.keyDown[static_cast<size_t>(key)] = true;
}

void KeyUp(int key) {
    if (!ValidKey(key)) return;
    Media.keyDown[static_cast<size_t>(key)] = false;
}

// With both Shifts held, letting go of the left one leaves KEY_SHIFT down; letting go of the right
// one afterwards clears it. The loop checks every code from 160 to 165.
void ReleaseKey(int code) {
    KeyUp(code);
    if (int generic = GenericModifier(code)) {
        // The plain code stays down while the other side is still held.
        bool otherHeld = false;
        for (int k = KEY_LSHIFT; k <= KEY_RALT; k++)
            if (k != code && GenericModifier(k) == generic && Media.keyDown[static_cast<size_t>(k)]) otherHeld = true;
        if (!otherHeld) KeyUp(generic);
    }
}

// Releases held back from the last pump happen now; every press is old news.
void SettleLateReleases() {
    // Runs before each pump: a key pressed and released in the same pump stayed down for one
    // frame, so KeyIsDown could see the tap, and its release lands now. Clearing the fresh flags
    // means a press from an earlier pump is released at once next time.
    for (size_t k = 0; k < Media.keyLateUp.size(); k++) {
        if (Media.keyLateUp[k]) ReleaseKey(static_cast<int>(k));
    }
    for (size_t b = 0; b < Media.mouseLateUp.size(); b++) {
        if (Media.mouseLateUp[b]) Media.mouseDown[b] = false;
    }
    Media.keyLateUp.fill(false);
    Media.keyFresh.fill(false);
    Media.mouseLateUp.fill(false);
    Media.mouseFresh.fill(false);
}

TJoystick* JoyAt(int port) {
    if (port < 0 || port >= static_cast<int>(Media.joy.size())) return nullptr;
    return &Media.joy[static_cast<size_t>(port)];
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void PostInput(const TInputEvent& e) {
    switch (e.kind) {
        case INPUT_KEY_DOWN:
            KeyDown(e.code);
            // A sided modifier also presses its plain code.
            if (int generic = GenericModifier(e.code)) KeyDown(generic);
            if (ValidKey(e.code)) {
                // Only presses that arrive during a pump are marked fresh; records posted outside
                // a pump release at once.
                Media.keyFresh[static_cast<size_t>(e.code)] = Media.pumping;
                Media.keyLateUp[static_cast<size_t>(e.code)] = false;
            }
            break;
        case INPUT_KEY_UP:
            // A release in the same pump as its press is held back until the next PumpEvents.
            if (ValidKey(e.code) && Media.pumping && Media.keyFresh[static_cast<size_t>(e.code)]) {
                Media.keyLateUp[static_cast<size_t>(e.code)] = true;
                break;
            }
            ReleaseKey(e.code);
            break;
        case INPUT_CHAR:
            if (e.code >= 0 && e.code <= 255) {
                // A 256-slot ring. When writing catches up with reading, the oldest character is
                // dropped, so at most 255 wait; after 256 characters without a read, the first is
                // gone.
                Media.charQueue[static_cast<size_t>(Media.charWrite % 256)] = static_cast<uint8_t>(e.code);
                Media.charWrite = (Media.charWrite + 1) % 256;
                // A full queue forgets its oldest character.
                if (Media.charWrite == Media.charRead) Media.charRead = (Media.charRead + 1) % 256;
            }
            break;
        case INPUT_MOUSE_MOVE:
            // A non-finite coordinate keeps the previous position.
            Media.pointerX = Finite(e.x, Media.pointerX);
            Media.pointerY = Finite(e.y, Media.pointerY);
            break;
        case INPUT_MOUSE_DOWN:
            if (ValidButton(e.code)) {
                Media.mouseHits[static_cast<size_t>(e.code)]++;
                Media.mouseDown[static_cast<size_t>(e.code)] = true;
                Media.mouseFresh[static_cast<size_t>(e.code)] = Media.pumping;
                Media.mouseLateUp[static_cast<size_t>(e.code)] = false;
            }
            break;
        case INPUT_MOUSE_UP:
            if (!ValidButton(e.code)) break;
            if (Media.pumping && Media.mouseFresh[static_cast<size_t>(e.code)]) Media.mouseLateUp[static_cast<size_t>(e.code)] = true;
            else Media.mouseDown[static_cast<size_t>(e.code)] = false;
            break;
        case INPUT_JOY_AXIS:
            if (TJoystick* j = JoyAt(e.port); j && e.code >= 0 && e.code < 6)
                j->axes[static_cast<size_t>(e.code)] = std::clamp(Finite(e.x, 0.0f), -1.0f, 1.0f);
            break;
        case INPUT_JOY_BUTTON_DOWN:
        case INPUT_JOY_BUTTON_UP:
            if (TJoystick* j = JoyAt(e.port); j && e.code >= 0 && e.code < 32)
                j->buttonDown[static_cast<size_t>(e.code)] = e.kind == INPUT_JOY_BUTTON_DOWN;
            break;
        case INPUT_JOY_HAT:
            if (TJoystick* j = JoyAt(e.port)) {
                float hat = Finite(e.x, -1.0f);
                // NaN and anything outside [0, 1) mean centred: 0.25 is kept, 1.0 becomes -1.
                j->hat = (hat < 0.0f || hat >= 1.0f) ? -1.0f : hat;
            }
            break;
        case INPUT_FOCUS_LOST:
            // Flushing clears key states so keys let go in another window do not stay down; mouse
            // buttons are not touched by FlushInput.
            Media.focusLost = true;
            FlushInput();
            break;
        case INPUT_FOCUS_GAINED:
            FlushInput();
            break;
        case INPUT_CLOSE:
            Media.closeRequested = true;
            break;
        default:
            break;
    }
}

void PumpEvents() {
    EnsurePlatform();
    // Settling first applies the last pump's held-back releases before new records arrive; the
    // pumping flag is true only while the platform delivers.
    SettleLateReleases();
    Media.pumping = true;
    Media.platform->PumpEvents();
    Media.pumping = false;
}

// Reads and resets, so two calls in a row give the count and then 0.
int KeyHitCount(int key) {
    if (!ValidKey(key)) return 0;
    int hits = Media.keyHits[static_cast<size_t>(key)];
    Media.keyHits[static_cast<size_t>(key)] = 0;
    return hits;
}

bool KeyIsDown(int key) { return ValidKey(key) && Media.keyDown[static_cast<size_t>(key)]; }

// Returns the oldest queued character and moves the read index past it.
int NextChar() {
    if (Media.charRead == Media.charWrite) return 0;
    int code = Media.charQueue[static_cast<size_t>(Media.charRead)];
    Media.charRead = (Media.charRead + 1) % 256;
    return code;
}

void FlushInput() {
    // Mouse, joystick and pointer states are left as they are.
    Media.charRead = Media.charWrite = 0;
    Media.keyHits.fill(0);
    Media.keyDown.fill(false);
    Media.keyFresh.fill(false);
    Media.keyLateUp.fill(false);
}

int MouseHitCount(int button) {
    if (!ValidButton(button)) return 0;
    int hits = Media.mouseHits[static_cast<size_t>(button)];
    Media.mouseHits[static_cast<size_t>(button)] = 0;
    return hits;
}

bool MouseIsDown(int button) { return ValidButton(button) && Media.mouseDown[static_cast<size_t>(button)]; }

void ShowPointer() {
    EnsurePlatform();
    Media.pointerShown = true;
    Media.platform->ShowPointer(true);
}

void HidePointer() {
    EnsurePlatform();
    Media.pointerShown = false;
    Media.platform->ShowPointer(false);
}

// Window pixels times the scale give virtual units.
float VirtualPointerX() { return Media.pointerX * Media.vresMouseXScale; }
float VirtualPointerY() { return Media.pointerY * Media.vresMouseYScale; }

void MoveVirtualPointer(float x, float y) {
    EnsurePlatform();
    // A zero scale would divide by zero, so the pointer is left where it is.
    if (Media.vresMouseXScale == 0 || Media.vresMouseYScale == 0) return;
    // The inverse of VirtualPointerX, truncated toward zero: with scale 0.5, x 101 goes to pixel
    // 202.
    int px = Trunc(x / Media.vresMouseXScale);
    int py = Trunc(y / Media.vresMouseYScale);
    Media.pointerX = static_cast<float>(px);
    Media.pointerY = static_cast<float>(py);
    Media.platform->WarpPointer(px, py);
}

bool CloseRequested() {
    bool asked = Media.closeRequested;
    Media.closeRequested = false;
    return asked;
}

bool FocusLost() {
    bool lost = Media.focusLost;
    Media.focusLost = false;
    return lost;
}

int JoyCount() {
    EnsurePlatform();
    return static_cast<int>(Media.joy.size());
}

std::string JoyName(int port) {
    TJoystick* j = JoyAt(port);
    return j ? j->name : std::string();
}

int JoyButtonMask(int port) {
    TJoystick* j = JoyAt(port);
    if (!j) return 0;
    // Four buttons give 15.
    return static_cast<int>((1u << j->buttons) - 1u);
}

bool JoyButtonDown(int button, int port) {
    TJoystick* j = JoyAt(port);
    return j && button >= 0 && button < 32 && j->buttonDown[static_cast<size_t>(button)];
}

// The axis index is always 0 to 5, fixed by the wrappers below.
static float JoyAxis(int port, int axis) {
    TJoystick* j = JoyAt(port);
    return j ? j->axes[static_cast<size_t>(axis)] : 0.0f;
}

float JoyAxisX(int port) { return JoyAxis(port, 0); }
float JoyAxisY(int port) { return JoyAxis(port, 1); }
float JoyAxisZ(int port) { return JoyAxis(port, 2); }
float JoyAxisR(int port) { return JoyAxis(port, 3); }
float JoyAxisU(int port) { return JoyAxis(port, 4); }
float JoyAxisV(int port) { return JoyAxis(port, 5); }

float JoyHat(int port) {
    TJoystick* j = JoyAt(port);
    // An absent port answers -1, the same as a centred hat.
    return j ? j->hat : -1.0f;
}
