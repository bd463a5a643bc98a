// The text-field editor: one frame of typing into a line of text, used by
// every field that has the keyboard (the name entry, the login form). A field
// takes character codes 32 to 255 except "|", which separates the fields of
// the program's stored lines; codes above 255 do not survive the score codec.
#pragma once

#include <string>

constexpr int FIELD_CHAR_MIN = 32;
constexpr int FIELD_CHAR_MAX = 255;
constexpr int FIELD_CHAR_REFUSED = '|';

// True when a typed character of this code may join a field's text.
bool FieldCharAccepted(int code);

// One frame of editing: at most one typed character added, at most one
// removed by Backspace, however many were typed or pressed. A character that
// would complete `refused` at the end of the text is not added, so a text
// that did not hold it never comes to.
std::string EditLine(const std::string& text, const std::string& refused = "");
