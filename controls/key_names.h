// Key names: the short text shown to the player for a binding code, on the
// controls page and in the title prompt. Keyboard codes get the key's name
// (British layout for the punctuation keys); joystick codes are named by
// their input alone, without the joystick's number.
#pragma once

#include <string>

// The name of a binding code; pure.
std::string KeyName(int code);
