// Key names for binding codes: a fixed table of keyboard names, ranges named
// by rule (digits, letters, keypad digits, function keys), and for every other
// code the name of its joystick input, taken from the code modulo 50.
#include "controls/key_names.h"

#include <string>

namespace {

struct KeyNameEntry {
    int code;
    const char* name;
};

const KeyNameEntry KEY_NAME_TABLE[] = {
    {1, "Left Mousebutton"}, {2, "Right Mousebutton"}, {3, "Middle Mousebutton"},
    {8, "Backspace"}, {9, "Tab"}, {12, "Clear"}, {13, "Return"}, {19, "Pause"},
    {20, "CapsLock"}, {27, "Escape"}, {32, "Space"}, {33, "Page Up"},
    {34, "Page Down"}, {35, "End"}, {36, "Home"}, {37, "Left"}, {38, "Up"},
    {39, "Right"}, {40, "Down"}, {41, "Select"}, {42, "Print"}, {43, "Execute"},
    {44, "Screen"}, {45, "Insert"}, {46, "Delete"}, {47, "Help"},
    {91, "Sys Left"}, {92, "Sys Right"}, {106, "*"}, {107, "+"}, {109, "-"},
    {110, "."}, {111, "/"}, {144, "NumLock"}, {145, "ScrollLock"},
    {160, "LShift"}, {161, "RShift"}, {162, "LControl"}, {163, "RControl"},
    {164, "LAlt"}, {165, "RAlt"}, {173, "Mute"}, {174, "Volume Down"},
    {175, "Volume Up"},
    // The punctuation keys as a British keyboard labels them.
    {186, ";"}, {187, "="}, {188, ","}, {189, "-"}, {190, "."}, {191, "/"},
    {192, "'"}, {219, "["}, {220, "\\"}, {221, "]"}, {222, "#"}, {223, "`"},
    {226, "\\"},
};

const char* const JOYSTICK_AXIS_NAMES[] = {"Y-", "Y+", "X-", "X+", "Z-", "Z+",
                                           "U-", "U+", "V-", "V+", "R-", "R+"};

}  // namespace

std::string KeyName(int code) {
    for (const KeyNameEntry& entry : KEY_NAME_TABLE) {
        if (entry.code == code) return entry.name;
    }
    if (code >= 48 && code <= 57) return std::string(1, static_cast<char>('0' + code - 48));
    if (code >= 65 && code <= 90) return std::string(1, static_cast<char>('A' + code - 65));
    // The keypad digits are not marked as such.
    if (code >= 96 && code <= 105) return std::string(1, static_cast<char>('0' + code - 96));
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);

    // Every other code, keyboard codes included, is named as a joystick input.
    // A negative code's remainder is negative and falls through to the number.
    const int input = code % 50;
    if (input >= 0 && input < 12) return JOYSTICK_AXIS_NAMES[input];
    switch (input) {
    case 20: return "Up";
    case 23: return "Left";
    case 25: return "Right";
    case 28: return "Down";
    default: return std::to_string(input - 30);
    }
}
