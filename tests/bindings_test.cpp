// Control bindings: default bindings through ControlDown, which key codes can
// be active, joystick codes polled through scripted joystick input (axes
// against their rest values, hat windows, buttons), the capture order of
// AnyInputCode, the joystick table and the redefinition rules.
#include "controls/bindings.h"

#include "media/media.h"
#include "shell/startup.h"
#include "program_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Joystick event codes of the media layer: X Y Z R U V.
constexpr int EVENT_AXIS_X = 0;
constexpr int EVENT_AXIS_Y = 1;
constexpr int EVENT_AXIS_Z = 2;
constexpr int EVENT_AXIS_R = 3;
constexpr int EVENT_AXIS_U = 4;
constexpr int EVENT_AXIS_V = 5;

// Each helper builds one event in the layout the media layer takes. The port counts from 0 for
// joystick 1, and a hat value is a fraction of a turn: 0 up, 0.25 right, 0.5 down, 0.75 left.
TInputEvent Key(int code) { return {0, INPUT_KEY_DOWN, code, 0, 0, 0}; }
TInputEvent Axis(int axis, float value, int port = 0) { return {0, INPUT_JOY_AXIS, axis, value, 0, port}; }
TInputEvent Hat(float value, int port = 0) { return {0, INPUT_JOY_HAT, 0, value, 0, port}; }
TInputEvent Button(int button, int port = 0) { return {0, INPUT_JOY_BUTTON_DOWN, button, 0, 0, port}; }

class BindingsTest : public testing::Test {
protected:
    // Each test starts from fresh controls, no program records and a reset program state. The
    // default bindings checked below are present after this.
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        Controls = ControlState{};
        ClearProgramRecords();
        ResetProgramState();
    }
    // Unplugging the headless pads keeps them from reaching the next test.
    void TearDown() override {
        SetHeadlessJoysticks({});
        ResetMedia();
        Controls = ControlState{};
    }

    // Plugs in `count` pads of 20 buttons, lets them settle at `rest`, then
    // records them as start-up does.
    static void StartWithPads(int count, const std::vector<TInputEvent>& rest = {}) {
        // Rest events are posted before the scan so that ScanJoysticks takes them as each axis's
        // rest values.
        std::vector<THeadlessJoystick> pads;
        for (int i = 0; i < count; i++) pads.push_back({"Pad " + std::to_string(i + 1), 20, 6});
        SetHeadlessJoysticks(pads);
        for (const TInputEvent& e : rest) PostInput(e);
        ScanJoysticks();
    }
};

TEST_F(BindingsTest, DefaultBindingsFollowTheirKeys) {
    struct Case {
        int control;
        int key;
    };
    const std::vector<Case> cases = {
        {CONTROL_UP, KEY_UP},   {CONTROL_LEFT, KEY_LEFT}, {CONTROL_RIGHT, KEY_RIGHT}, {CONTROL_DOWN, KEY_DOWN},
        {CONTROL_BUTTON1, 'Z'}, {CONTROL_BUTTON2, 'X'},   {CONTROL_BUTTON3, 'C'},     {CONTROL_BUTTON4, 'V'},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ControlDown(c.control, 1)) << c.control;
        PostInput(Key(c.key));
        EXPECT_TRUE(ControlDown(c.control, 1)) << c.control;
        // Player 2 starts with nothing bound.
        EXPECT_FALSE(ControlDown(c.control, 2)) << c.control;
        // Releasing the key must clear the control again before the next case.
        PostInput({0, INPUT_KEY_UP, c.key, 0, 0, 0});
        EXPECT_FALSE(ControlDown(c.control, 1)) << c.control;
    }
    // Players and controls outside the table are never held.
    PostInput(Key(KEY_RIGHT));
    // Players 0, 6 and -1 are outside the table, so even a held Right is not reported for them.
    for (int player : {0, 6, -1}) EXPECT_FALSE(ControlDown(CONTROL_RIGHT, player)) << player;
    for (int control : {-1, 20, 100}) EXPECT_FALSE(ControlDown(control, 1)) << control;
}

TEST_F(BindingsTest, OnlyKeyCodesTenTo254CanBeActive) {
    struct Case {
        int code;
        bool active;
    };
    const std::vector<Case> cases = {
        {0, false}, {1, false}, {8, false}, {9, false}, {10, true}, {13, true}, {254, true}, {255, false},
    };
    for (const Case& c : cases) {
        // The input is flushed so each code is tested alone, with no key held over from the
        // previous case.
        FlushInput();
        PostInput(Key(c.code));
        EXPECT_EQ(InputDown(c.code), c.active) << c.code;
    }
    EXPECT_FALSE(InputDown(-5));
}

TEST_F(BindingsTest, JoystickCodesPollAxesHatsAndButtons) {
    struct Case {
        const char* what;
        std::vector<TInputEvent> live;
        int code;
        bool active;
    };
    // Joystick 1's Y axis rests at 0.1; the others rest at 0.
    const std::vector<Case> cases = {
        {"Y at rest", {}, 300, false},
        {"Y+ above rest + 0.3", {Axis(EVENT_AXIS_Y, 0.41f)}, 301, true},
        {"Y+ not at 0.39", {Axis(EVENT_AXIS_Y, 0.39f)}, 301, false},
        {"Y- below rest - 0.3", {Axis(EVENT_AXIS_Y, -0.21f)}, 300, true},
        {"Y- not at -0.19", {Axis(EVENT_AXIS_Y, -0.19f)}, 300, false},
        {"Y+ is not Y-", {Axis(EVENT_AXIS_Y, 1.0f)}, 300, false},
        {"X-", {Axis(EVENT_AXIS_X, -0.5f)}, 302, true},
        {"X+", {Axis(EVENT_AXIS_X, 0.5f)}, 303, true},
        {"Z-", {Axis(EVENT_AXIS_Z, -0.5f)}, 304, true},
        {"Z+", {Axis(EVENT_AXIS_Z, 0.5f)}, 305, true},
        {"U-", {Axis(EVENT_AXIS_U, -0.5f)}, 306, true},
        {"U+", {Axis(EVENT_AXIS_U, 0.5f)}, 307, true},
        {"V-", {Axis(EVENT_AXIS_V, -0.5f)}, 308, true},
        {"V+", {Axis(EVENT_AXIS_V, 0.5f)}, 309, true},
        {"R-", {Axis(EVENT_AXIS_R, -0.5f)}, 310, true},
        {"R+", {Axis(EVENT_AXIS_R, 0.5f)}, 311, true},
        {"U is not R", {Axis(EVENT_AXIS_U, 0.5f)}, 311, false},
        {"inputs 12 to 19 are nothing", {Axis(EVENT_AXIS_X, 1.0f), Axis(EVENT_AXIS_R, 1.0f)}, 312, false},
        {"hat centred holds no direction", {}, 320, false},
        {"hat up", {Hat(0.0f)}, 320, true},
        {"hat up-right holds up", {Hat(0.125f)}, 320, true},
        {"hat up-right holds right", {Hat(0.125f)}, 325, true},
        {"hat up-right is not left", {Hat(0.125f)}, 323, false},
        {"hat right", {Hat(0.25f)}, 325, true},
        {"hat down-right holds down", {Hat(0.375f)}, 328, true},
        {"hat down", {Hat(0.5f)}, 328, true},
        {"hat down is not right", {Hat(0.5f)}, 325, false},
        {"hat left", {Hat(0.75f)}, 323, true},
        {"hat up-left holds up", {Hat(0.875f)}, 320, true},
        {"hat up-left holds left", {Hat(0.875f)}, 323, true},
        {"hat up-left is not down", {Hat(0.875f)}, 328, false},
        {"button 0", {Button(0)}, 330, true},
        {"button 0 is not button 1", {Button(0)}, 331, false},
        {"button 19", {Button(19)}, 349, true},
        {"joystick 2 Y-", {Axis(EVENT_AXIS_Y, -0.5f, 1)}, 350, true},
        {"joystick 1 is not joystick 2", {Axis(EVENT_AXIS_Y, -0.5f)}, 350, false},
        {"joystick 2 button 3", {Button(3, 1)}, 383, true},
        {"joystick 3 is not plugged in", {Button(0, 2)}, 430, false},
        {"joystick 5 does not exist", {Button(0)}, 530, false},
    };
    // Media are reset and the pads replugged for every case, so no held input carries over.
    for (const Case& c : cases) {
        ResetMedia();
        StartWithPads(2, {Axis(EVENT_AXIS_Y, 0.1f)});
        for (const TInputEvent& e : c.live) PostInput(e);
        EXPECT_EQ(InputDown(c.code), c.active) << c.what;
    }
}

TEST_F(BindingsTest, SwitchedOffJoysticksAndMissingHatsAreNeverActive) {
    StartWithPads(1);
    PostInput(Button(2));
    EXPECT_TRUE(InputDown(332));
    // JoystickEnabled is indexed from 1 for joystick 1. Switching it off hides the held button
    // from both InputDown and AnyInputCode.
    Controls.JoystickEnabled[1] = 0;
    EXPECT_FALSE(InputDown(332));
    EXPECT_EQ(AnyInputCode(), 0);
    Controls.JoystickEnabled[1] = 1;
    EXPECT_EQ(AnyInputCode(), 332);

    // A hat that was pushed at start-up is not taken as a hat at all.
    ResetMedia();
    StartWithPads(1, {Hat(0.5f)});
    EXPECT_EQ(Controls.JoystickHasHat[1], 0);
    EXPECT_FALSE(InputDown(328));
    EXPECT_EQ(AnyInputCode(), 0);
}

TEST_F(BindingsTest, AnyInputCodeFindsTheFirstHeldInputInItsOrder) {
    struct Case {
        const char* what;
        std::vector<TInputEvent> held;
        int code;
    };
    // Capture order: keys first, lowest code first, with F11 or F12 held blocking any capture.
    // Then each joystick in turn: axes in code order, hats in the four straight directions only,
    // and buttons 0 to 18.
    const std::vector<Case> cases = {
        {"nothing", {}, 0},
        {"one key", {Key('Q')}, 'Q'},
        {"the lower of two keys", {Key('Z'), Key(KEY_RIGHT)}, KEY_RIGHT},
        {"left shift by its side, not as Shift", {Key(KEY_LSHIFT)}, KEY_LSHIFT},
        {"right control by its side", {Key(KEY_RCONTROL), Key('A')}, 'A'},
        {"left alt by its side", {Key(KEY_LALT)}, KEY_LALT},
        {"F12 hides every other key", {Key(KEY_F12), Key('A')}, 0},
        {"F11 hides a joystick too", {Key(KEY_F11), Button(0)}, 0},
        {"a key before a joystick", {Button(0), Key('A')}, 'A'},
        {"Y- of joystick 1", {Axis(EVENT_AXIS_Y, -1.0f)}, 300},
        {"R+ of joystick 1", {Axis(EVENT_AXIS_R, 1.0f)}, 311},
        {"axis Y before axis X", {Axis(EVENT_AXIS_X, 1.0f), Axis(EVENT_AXIS_Y, 1.0f)}, 301},
        {"axis V before axis R", {Axis(EVENT_AXIS_R, 1.0f), Axis(EVENT_AXIS_V, -1.0f)}, 308},
        {"an axis before a button", {Button(0), Axis(EVENT_AXIS_Z, 1.0f)}, 305},
        {"hat up", {Hat(0.0f)}, 320},
        {"hat right", {Hat(0.25f)}, 325},
        {"hat down", {Hat(0.5f)}, 328},
        {"hat left", {Hat(0.75f)}, 323},
        {"a diagonal hat is not captured", {Hat(0.125f)}, 0},
        {"a hat before a button", {Button(0), Hat(0.5f)}, 328},
        {"the lowest button", {Button(7), Button(4)}, 334},
        {"button 18", {Button(18)}, 348},
        {"button 19 is never captured", {Button(19)}, 0},
        {"joystick 1 before joystick 2", {Button(5, 1), Button(9, 0)}, 339},
        {"joystick 2", {Axis(EVENT_AXIS_X, -1.0f, 1)}, 352},
    };
    // The pads are replugged with everything at rest before each case's inputs are posted.
    for (const Case& c : cases) {
        ResetMedia();
        StartWithPads(2);
        for (const TInputEvent& e : c.held) PostInput(e);
        EXPECT_EQ(AnyInputCode(), c.code) << c.what;
    }

    // The axis tests measure from the rest position taken at start-up.
    ResetMedia();
    // X rests at 0.8. Moving to 0.4 is 0.4 below rest, past the 0.3 threshold, so it reads as X-
    // (302).
    StartWithPads(1, {Axis(EVENT_AXIS_X, 0.8f)});
    EXPECT_EQ(AnyInputCode(), 0);
    PostInput(Axis(EVENT_AXIS_X, 0.4f));
    EXPECT_EQ(AnyInputCode(), 302);
}

TEST_F(BindingsTest, ScanRecordsUpToFourJoysticksOnce) {
    // Six sticks are plugged in, but only the first four are recorded, in slots 1 to 4, leaving
    // slot 0 empty.
    SetHeadlessJoysticks({{"Alpha", 4, 2}, {"Beta", 12, 6}, {"C", 0, 2}, {"D", 1, 2}, {"E", 2, 2}, {"F", 3, 2}});
    // These axis events on port 1 become joystick 2's rest values.
    PostInput(Axis(EVENT_AXIS_X, 0.5f, 1));
    PostInput(Axis(EVENT_AXIS_V, -0.25f, 1));
    ScanJoysticks();
    EXPECT_EQ(Controls.JoystickCount, 4);
    EXPECT_EQ(Controls.JoystickNames[1], "Alpha");
    EXPECT_EQ(Controls.JoystickNames[2], "Beta");
    EXPECT_EQ(Controls.JoystickNames[4], "D");
    // The button masks have one bit per button: 4 buttons give 0xF, 12 give 0xFFF and 0 give 0.
    EXPECT_EQ(Controls.JoystickButtons[1], 0xF);
    EXPECT_EQ(Controls.JoystickButtons[2], 0xFFF);
    EXPECT_EQ(Controls.JoystickButtons[3], 0);
    EXPECT_FLOAT_EQ(Controls.JoystickRest[2][CONTROL_AXIS_X], 0.5f);
    EXPECT_FLOAT_EQ(Controls.JoystickRest[2][CONTROL_AXIS_V], -0.25f);
    EXPECT_FLOAT_EQ(Controls.JoystickRest[2][CONTROL_AXIS_Y], 0.0f);
    for (int j = 1; j <= 4; j++) {
        EXPECT_EQ(Controls.JoystickEnabled[static_cast<size_t>(j)], 1) << j;
        EXPECT_EQ(Controls.JoystickHasHat[static_cast<size_t>(j)], 1) << j;
    }
    EXPECT_EQ(Controls.JoystickEnabled[0], 0);
    EXPECT_TRUE(Controls.JoystickNames[0].empty());

    // Sticks plugged in later are not seen.
    SetHeadlessJoysticks({});
    EXPECT_EQ(Controls.JoystickCount, 4);
    // A new scan keeps nothing of the old one.
    ScanJoysticks();
    EXPECT_EQ(Controls.JoystickCount, 0);
    EXPECT_TRUE(Controls.JoystickNames[1].empty());
    EXPECT_EQ(Controls.JoystickHasHat[1], 0);
    EXPECT_EQ(Controls.JoystickEnabled[1], 0);
}

TEST_F(BindingsTest, RedefinitionBindsClearsOrKeeps) {
    struct Case {
        int captured;
        int result;
    };
    const std::vector<Case> cases = {
        {0, 39}, {1, 39}, {7, 39}, {KEY_BACKSPACE, 0}, {KEY_TAB, KEY_TAB}, {'Z', 'Z'}, {330, 330},
    };
    for (const Case& c : cases) EXPECT_EQ(RedefinedBinding(39, c.captured), c.result) << c.captured;

    // On the table: a held joystick button rebinds player 2's Left.
    StartWithPads(1);
    // Slot 23 holds player 2's Left in ControlBindings.
    const int slot = ControlSlot(CONTROL_LEFT, 2);
    ASSERT_EQ(slot, 23);
    EXPECT_FALSE(RedefineControl(slot)) << "nothing held";
    PostInput(Button(4));
    EXPECT_TRUE(RedefineControl(slot));
    EXPECT_EQ(Controls.ControlBindings[23], 334);
    EXPECT_TRUE(ControlDown(CONTROL_LEFT, 2));
    // The button is released and flushed so that Backspace, not the button, is the next captured
    // input, and it clears the binding.
    FlushInput();
    PostInput({0, INPUT_JOY_BUTTON_UP, 4, 0, 0, 0});
    PostInput(Key(KEY_BACKSPACE));
    EXPECT_TRUE(RedefineControl(slot));
    EXPECT_EQ(Controls.ControlBindings[23], 0);
    // Slots 100 and -1 lie outside the table, so nothing is redefined.
    EXPECT_FALSE(RedefineControl(100)) << "slot 100 belongs to no player";
    EXPECT_FALSE(RedefineControl(-1));
}

}  // namespace
