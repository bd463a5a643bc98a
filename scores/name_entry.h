// The name entry after every run: "Enter Your Name" over the current player
// name, edited with typed characters and Backspace, closed with Return,
// Escape or mouse button 1; each frame edits the name with the text-field
// editor (controls/text_field.h).
#pragma once

#include <string>

// Cursor blink: "_" for the first half of every period, a blank for the rest.
constexpr int NAME_CURSOR_PERIOD_MS = 600;
constexpr int NAME_CURSOR_ON_MS = 300;

struct NameEntryState {
    // The name new score records get: offered and edited by the entry, and
    // taken from the newest stored run when the score file is read.
    std::string PlayerName = "Player";
    // True while the entry is on screen, and the name it offered.
    bool Open = false;
    std::string OfferedName;
};

extern NameEntryState NameEntry;

// The name entry screen; edits PlayerName. A typed character that would put
// the score file's record separator into the name is refused.
void EnterName();

// The program closes while the entry is on screen: the name as typed so far
// stays the player's name, or the offered one when the field is empty.
void InterruptNameEntry();
