// The name entry after every run: "Enter Your Name" over the current player
// name, edited with typed characters and Backspace, closed with Return,
// Escape or mouse button 1. EditLine is the same editing rule for one frame,
// used by any text field that has the keyboard.
#pragma once

#include <string>

// Lowest and highest character code a name may take; "|" is refused too,
// since it separates the fields of a stored score line.
constexpr int NAME_CHAR_MIN = 32;
constexpr int NAME_CHAR_MAX = 255;
constexpr int NAME_CHAR_REFUSED = '|';
// Cursor blink: "_" for the first half of every period, a blank for the rest.
constexpr int NAME_CURSOR_PERIOD_MS = 600;
constexpr int NAME_CURSOR_ON_MS = 300;

struct NameEntryState {
    // Reads pending input while the entry waits for keys to be let go;
    // nullptr means PumpEvents. Tests replace it to release keys.
    void (*PollInput)() = nullptr;
};

extern NameEntryState NameEntry;

// True when a typed character of this code may join a name.
bool NameCharAccepted(int code);
// One frame of editing: at most one typed character added, at most one removed by Backspace.
std::string EditLine(const std::string& text);
// The name entry screen; edits Program.PlayerName.
void EnterName();
