// Control bindings and polling: a binding code names one physical input (a key,
// half of a joystick axis, a hat direction or a joystick button). The game and
// the menus ask whether a player's logical control is held; the controls page
// captures the input pressed now to redefine a control. The binding table
// and the joysticks seen at start-up (recorded once, never re-scanned) are
// kept here.
#pragma once

#include "media/media.h"

#include <array>
#include <string>

// Control numbers within a player's 20 slots.
constexpr int CONTROL_UP = 0;
constexpr int CONTROL_LEFT = 3;
constexpr int CONTROL_RIGHT = 5;
constexpr int CONTROL_DOWN = 8;
constexpr int CONTROL_BUTTON1 = 10;
constexpr int CONTROL_BUTTON2 = 11;
constexpr int CONTROL_BUTTON3 = 12;
constexpr int CONTROL_BUTTON4 = 13;

constexpr int CONTROL_SLOTS_PER_PLAYER = 20;
constexpr int CONTROL_JOYSTICK_SLOTS = 5;  // joysticks 1..4; slot 0 unused
constexpr int CONTROL_JOYSTICK_MAX = 4;
constexpr int CONTROL_JOYSTICK_BASE = 250;  // code = 250 + 50 * joystick + input
constexpr int CONTROL_JOY_HAT_UP = 20;      // hat offsets match the direction controls
constexpr int CONTROL_JOY_HAT_LEFT = 23;
constexpr int CONTROL_JOY_HAT_RIGHT = 25;
constexpr int CONTROL_JOY_HAT_DOWN = 28;
constexpr int CONTROL_JOY_BUTTON0 = 30;     // inputs 30..49 are buttons 0..19
constexpr float CONTROL_AXIS_DEAD_ZONE = 0.3f;

// Axis order of the rest table and of the code space: Y X Z U V R.
constexpr int CONTROL_AXIS_Y = 0;
constexpr int CONTROL_AXIS_X = 1;
constexpr int CONTROL_AXIS_Z = 2;
constexpr int CONTROL_AXIS_U = 3;
constexpr int CONTROL_AXIS_V = 4;
constexpr int CONTROL_AXIS_R = 5;
constexpr int CONTROL_AXES = 6;

constexpr int CONTROL_BINDING_SLOTS = 101;  // (player - 1) x 20 + control, players 1..5

// Player 1's keys on a fresh start: the arrows, then Z, X, C and V.
constexpr int CONTROL_DEFAULT_UP = KEY_UP;
constexpr int CONTROL_DEFAULT_LEFT = KEY_LEFT;
constexpr int CONTROL_DEFAULT_RIGHT = KEY_RIGHT;
constexpr int CONTROL_DEFAULT_DOWN = KEY_DOWN;
constexpr int CONTROL_DEFAULT_BUTTON1 = KEY_Z;
constexpr int CONTROL_DEFAULT_BUTTON2 = KEY_X;
constexpr int CONTROL_DEFAULT_BUTTON3 = KEY_C;
constexpr int CONTROL_DEFAULT_BUTTON4 = KEY_V;

// The binding table and the joysticks as they were at start-up.
struct ControlState {
    // The binding code of each player's controls; 0 is unbound.
    std::array<int, CONTROL_BINDING_SLOTS> ControlBindings{};
    int JoystickCount = 0;
    std::array<int, CONTROL_JOYSTICK_SLOTS> JoystickEnabled{};
    std::array<std::string, CONTROL_JOYSTICK_SLOTS> JoystickNames{};
    std::array<int, CONTROL_JOYSTICK_SLOTS> JoystickButtons{};
    // JoystickRest[j][CONTROL_AXIS_...]: the axis readings at start-up.
    std::array<std::array<float, CONTROL_AXES>, CONTROL_JOYSTICK_SLOTS> JoystickRest{};
    std::array<int, CONTROL_JOYSTICK_SLOTS> JoystickHasHat{};
};

extern ControlState Controls;

// Records the joysticks plugged in now (up to 4): names, buttons, axis rest
// positions and whether a centred hat is present. Call once at start-up;
// the bindings stay as they are.
void ScanJoysticks();

// Unbinds every control, then binds player 1's defaults.
void DefaultBindings();

// Whether the input a binding code names is active now; unknown codes never are.
bool InputDown(int code);

// Whether `control` (CONTROL_...) of `player` (1..5) is held, through
// ControlBindings.
bool ControlDown(int control, int player = 1);

// The binding code of an input held now, 0 when none or while F11 or F12 is held.
int AnyInputCode();

// The binding a redefinition gives a slot holding `current` when `captured`
// is what AnyInputCode returned: above 8 binds it, 8 (Backspace) clears it,
// 0 to 7 keep the old binding.
int RedefinedBinding(int current, int captured);

// Applies one redefinition step to ControlBindings[slot] with the input
// held now; returns true when the slot changed. Out-of-range slots are ignored.
bool RedefineControl(int slot);

// The slot of a player's control in ControlBindings; -1 when out of range.
int ControlSlot(int control, int player);
