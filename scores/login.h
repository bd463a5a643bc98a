// The online login kept with the scores: the user name and password the score
// file's first line stores, the key they are scrambled under, whether the
// score service is switched on (only when the command line names a score
// server) and which login field has the keyboard.
#pragma once

#include "scores/score_record.h"

#include <string>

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
