// The online login kept with the scores: the user name and password the score
// file's first line stores, the key they are scrambled under, whether the
// score service is switched on (only when the command line names a score
// server) and which login field has the keyboard.
#pragma once

#include "scores/score_record.h"

#include <string>
#include <string_view>

// The shortest name and password the login form sends.
constexpr int CREDENTIAL_MIN = 4;
// What the login form turns into "_" in a name or password before a request.
constexpr std::string_view CREDENTIAL_BAD_CHARS = "*\"'-+&?{}[]~#\\/:;";

struct LoginState {
    std::string UserName;
    std::string UserPassword;
    // Scramble key of the stored and sent credentials.
    std::string CredentialKey = SCORE_CREDENTIAL_KEY;
    // 1 offers the Online tab of the title screen.
    int OnlineEnabled = 0;
    // 0 no text field, 1 the user-name field, 2 the password field has the keyboard.
    int ActiveField = 0;
};

extern LoginState Login;

// "" when the game would show `name` as it stands and read it back as the
// same name, else why not in a few words: the name must be at least
// CREDENTIAL_MIN bytes, begin and end with no space, hold no control
// character, no "|" (which ends a record's field), no "<" or ">" (a table
// holding markup reads as no table at all) and none of the characters the
// login form replaces. The score service registers no other name.
std::string NameRefusal(const std::string& name);
