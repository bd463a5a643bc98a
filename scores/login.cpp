// The online login kept with the scores.
#include "scores/login.h"

LoginState Login;

// Checks run in order and the first failure is the answer, so a short name with a space reports
// only its length.
std::string NameRefusal(const std::string& name) {
    if (name.size() < static_cast<size_t>(CREDENTIAL_MIN))
        return "the name is shorter than " + std::to_string(CREDENTIAL_MIN) + " characters";
    if (HasControlCharacters(name)) return "the name has a control character";
    // The length check above leaves at least 4 bytes, so front and back never touch an empty name.
    if (name.front() == ' ' || name.back() == ' ') return "the name begins or ends with a space";
    if (name.find_first_of("|<>") != std::string::npos) return "the name has a \"|\", \"<\" or \">\"";
    if (name.find_first_of(CREDENTIAL_BAD_CHARS) != std::string::npos)
        return "the name has a character the game's login form replaces";
    return "";
}
