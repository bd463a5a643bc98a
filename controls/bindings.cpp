// Control bindings and polling: the joystick table taken at start-up, the test
// whether a binding code is active now, and the capture of the input held now
// for redefining a control. Reads the media layer's polled input.
#include "controls/bindings.h"

#include "media/media.h"

#include <cstddef>

ControlState Controls;

namespace {

constexpr int CONTROL_PLAYERS = 5;
constexpr int CONTROL_CAPTURE_BUTTONS = 19;  // buttons 0..18 can be captured

// The reading of axis `axis` (CONTROL_AXIS_...) of a media-layer port.
float AxisReading(int axis, int port) {
    switch (axis) {
    case CONTROL_AXIS_Y: return JoyAxisY(port);
    case CONTROL_AXIS_X: return JoyAxisX(port);
    case CONTROL_AXIS_Z: return JoyAxisZ(port);
    case CONTROL_AXIS_U: return JoyAxisU(port);
    case CONTROL_AXIS_V: return JoyAxisV(port);
    case CONTROL_AXIS_R: return JoyAxisR(port);
    default: return 0.0f;
    }
}

float RestOf(int joystick, int axis) {
    return Controls.JoystickRest[static_cast<size_t>(joystick)][static_cast<size_t>(axis)];
}

// The hat windows overlap so that a diagonal holds two directions at once.
bool HatInWindow(int input, float hat) {
    switch (input) {
    case CONTROL_JOY_HAT_UP: return hat >= 0.0f && (hat > 0.8f || hat < 0.2f);
    case CONTROL_JOY_HAT_LEFT: return hat > 0.6f && hat < 0.9f;
    case CONTROL_JOY_HAT_RIGHT: return hat > 0.1f && hat < 0.4f;
    case CONTROL_JOY_HAT_DOWN: return hat > 0.3f && hat < 0.7f;
    default: return false;
    }
}

bool JoystickInputDown(int joystick, int input) {
    const int port = joystick - 1;
    if (input < 2 * CONTROL_AXES) {
        const int axis = input / 2;
        const float reading = AxisReading(axis, port);
        const float rest = RestOf(joystick, axis);
        if (input % 2 == 0) return reading < rest - CONTROL_AXIS_DEAD_ZONE;
        return reading > rest + CONTROL_AXIS_DEAD_ZONE;
    }
    if (input >= CONTROL_JOY_BUTTON0) return JoyButtonDown(input - CONTROL_JOY_BUTTON0, port);
    if (Controls.JoystickHasHat[static_cast<size_t>(joystick)] != 1) return false;
    return HatInWindow(input, JoyHat(port));
}

// The capture order of one joystick: axes (minus before plus), the four pure
// hat directions, then the buttons.
int JoystickInputCode(int joystick) {
    const int port = joystick - 1;
    const int base = CONTROL_JOYSTICK_BASE + 50 * joystick;
    for (int axis = 0; axis < CONTROL_AXES; axis++) {
        const float reading = AxisReading(axis, port);
        const float rest = RestOf(joystick, axis);
        if (reading < rest - CONTROL_AXIS_DEAD_ZONE) return base + 2 * axis;
        if (reading > rest + CONTROL_AXIS_DEAD_ZONE) return base + 2 * axis + 1;
    }
    if (Controls.JoystickHasHat[static_cast<size_t>(joystick)] == 1) {
        // Capture takes only the pure directions; polling uses wider windows.
        const float hat = JoyHat(port);
        if (hat == 0.0f) return base + CONTROL_JOY_HAT_UP;
        if (hat == 0.25f) return base + CONTROL_JOY_HAT_RIGHT;
        if (hat == 0.5f) return base + CONTROL_JOY_HAT_DOWN;
        if (hat == 0.75f) return base + CONTROL_JOY_HAT_LEFT;
    }
    for (int button = 0; button < CONTROL_CAPTURE_BUTTONS; button++) {
        if (JoyButtonDown(button, port)) return base + CONTROL_JOY_BUTTON0 + button;
    }
    return 0;
}

}  // namespace

void ScanJoysticks() {
    // A fresh table: nothing of an earlier scan survives.
    ControlState fresh;
    fresh.ControlBindings = Controls.ControlBindings;
    Controls = fresh;
    Controls.JoystickCount = JoyCount();
    if (Controls.JoystickCount > CONTROL_JOYSTICK_MAX) Controls.JoystickCount = CONTROL_JOYSTICK_MAX;
    for (int j = 1; j <= Controls.JoystickCount; j++) {
        const size_t slot = static_cast<size_t>(j);
        const int port = j - 1;
        Controls.JoystickButtons[slot] = JoyButtonMask(port);
        Controls.JoystickNames[slot] = JoyName(port);
        for (int axis = 0; axis < CONTROL_AXES; axis++)
            Controls.JoystickRest[slot][static_cast<size_t>(axis)] = AxisReading(axis, port);
        Controls.JoystickEnabled[slot] = 1;
        // A hat that reads centred at start-up is taken as present.
        if (JoyHat(port) == -1.0f) Controls.JoystickHasHat[slot] = 1;
    }
}

void DefaultBindings() {
    auto& bindings = Controls.ControlBindings;
    bindings.fill(0);
    bindings[CONTROL_UP] = CONTROL_DEFAULT_UP;
    bindings[CONTROL_LEFT] = CONTROL_DEFAULT_LEFT;
    bindings[CONTROL_RIGHT] = CONTROL_DEFAULT_RIGHT;
    bindings[CONTROL_DOWN] = CONTROL_DEFAULT_DOWN;
    bindings[CONTROL_BUTTON1] = CONTROL_DEFAULT_BUTTON1;
    bindings[CONTROL_BUTTON2] = CONTROL_DEFAULT_BUTTON2;
    bindings[CONTROL_BUTTON3] = CONTROL_DEFAULT_BUTTON3;
    bindings[CONTROL_BUTTON4] = CONTROL_DEFAULT_BUTTON4;
}

bool InputDown(int code) {
    if (code > 9 && code < 255 && KeyIsDown(code)) return true;
    if (code <= 299) return false;
    const int joystick = code / 50 - 5;
    const int input = code % 50;
    if (joystick < 1 || joystick > CONTROL_JOYSTICK_MAX) return false;
    if (Controls.JoystickEnabled[static_cast<size_t>(joystick)] == 0) return false;
    return JoystickInputDown(joystick, input);
}

int ControlSlot(int control, int player) {
    if (player < 1 || player > CONTROL_PLAYERS) return -1;
    if (control < 0 || control >= CONTROL_SLOTS_PER_PLAYER) return -1;
    return (player - 1) * CONTROL_SLOTS_PER_PLAYER + control;
}

bool ControlDown(int control, int player) {
    const int slot = ControlSlot(control, player);
    if (slot < 0) return false;
    return InputDown(Controls.ControlBindings[static_cast<size_t>(slot)]);
}

int AnyInputCode() {
    // F11 and F12 belong to the framework and can never be bound.
    if (KeyIsDown(KEY_F11) || KeyIsDown(KEY_F12)) return 0;
    for (int key = 1; key <= 255; key++) {
        // Shift, Control and Alt are also held under their left and right
        // codes; the side's code is the one with a name to show.
        if (key == KEY_SHIFT || key == KEY_CONTROL || key == KEY_ALT) continue;
        if (KeyIsDown(key)) return key;
    }
    for (int j = 1; j <= Controls.JoystickCount && j <= CONTROL_JOYSTICK_MAX; j++) {
        if (Controls.JoystickEnabled[static_cast<size_t>(j)] != 1) continue;
        const int code = JoystickInputCode(j);
        if (code != 0) return code;
    }
    return 0;
}

int RedefinedBinding(int current, int captured) {
    if (captured > KEY_BACKSPACE) return captured;
    if (captured == KEY_BACKSPACE) return 0;
    return current;
}

bool RedefineControl(int slot) {
    if (slot < 0 || slot >= CONTROL_PLAYERS * CONTROL_SLOTS_PER_PLAYER) return false;
    int& binding = Controls.ControlBindings[static_cast<size_t>(slot)];
    const int updated = RedefinedBinding(binding, AnyInputCode());
    const bool changed = updated != binding;
    binding = updated;
    return changed;
}
