// Key names: the fixed key table, the ranges named by rule, and every other
// code named as a joystick input from its value modulo 50.
#include "controls/key_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct KeyNameCase {
    int code;
    std::string name;
};

TEST(KeyNames, EveryCodeGetsItsName) {
    const std::vector<KeyNameCase> cases = {
        // The key table, first and last entries of each run and the odd ones.
        {1, "Left Mousebutton"}, {2, "Right Mousebutton"}, {3, "Middle Mousebutton"},
        {8, "Backspace"}, {9, "Tab"}, {12, "Clear"}, {13, "Return"}, {19, "Pause"},
        {20, "CapsLock"}, {27, "Escape"}, {32, "Space"}, {33, "Page Up"}, {34, "Page Down"},
        {35, "End"}, {36, "Home"}, {37, "Left"}, {38, "Up"}, {39, "Right"}, {40, "Down"},
        {41, "Select"}, {42, "Print"}, {43, "Execute"}, {44, "Screen"}, {45, "Insert"},
        {46, "Delete"}, {47, "Help"}, {91, "Sys Left"}, {92, "Sys Right"}, {106, "*"},
        {107, "+"}, {109, "-"}, {110, "."}, {111, "/"}, {144, "NumLock"}, {145, "ScrollLock"},
        {160, "LShift"}, {161, "RShift"}, {162, "LControl"}, {163, "RControl"}, {164, "LAlt"},
        {165, "RAlt"}, {173, "Mute"}, {174, "Volume Down"}, {175, "Volume Up"},
        {186, ";"}, {187, "="}, {188, ","}, {189, "-"}, {190, "."}, {191, "/"},
        {192, "'"}, {219, "["}, {220, "\\"}, {221, "]"}, {222, "#"}, {223, "`"}, {226, "\\"},
        // Ranges by rule, with their edges.
        {48, "0"}, {52, "4"}, {57, "9"}, {65, "A"}, {77, "M"}, {90, "Z"},
        {96, "0"}, {100, "4"}, {105, "9"}, {112, "F1"}, {121, "F10"}, {123, "F12"},
        // Joystick inputs: axes, hats and buttons, without the joystick's number.
        {300, "Y-"}, {301, "Y+"}, {302, "X-"}, {303, "X+"}, {304, "Z-"}, {305, "Z+"},
        {306, "U-"}, {307, "U+"}, {308, "V-"}, {309, "V+"}, {310, "R-"}, {311, "R+"},
        {320, "Up"}, {323, "Left"}, {325, "Right"}, {328, "Down"},
        {330, "0"}, {349, "19"}, {350, "Y-"}, {378, "Down"}, {480, "0"},
        // Codes outside the table fall to the joystick naming, keys included.
        {0, "Y-"}, {4, "Z-"}, {14, "-16"}, {93, "13"}, {124, "-6"}, {255, "Z+"},
        {312, "-18"}, {321, "-9"}, {329, "-1"},
        // Out of every range: still a text, never a crash.
        {-1, "-31"}, {-60, "-40"}, {2147483647, "17"}, {-2147483647 - 1, "-78"},
    };
    for (const KeyNameCase& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << c.code;
}

}  // namespace
