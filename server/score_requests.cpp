// Decoding the score service's requests. The outer layer is scrambled under
// the default key, the credentials inside it under the credential key; a
// request is good only when both checksums hold, both layers name the same
// player and every number of the run lies in its range.
#include "server/score_requests.h"

#include "frame/game_info.h"
#include "scores/codec.h"
#include "scores/login.h"
#include "scores/score_file.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace {

constexpr size_t RUN_MAIN_FIELDS = 8;
constexpr size_t RUN_BEST_FIELDS = 30;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Bytes that would break a table file's lines or its fields.
bool HasControl(std::string_view text) {
    for (const char c : text) {
        const unsigned char code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) return true;
    }
    return false;
}

std::vector<std::string_view> SplitBars(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

// A decimal integer with an optional minus sign and nothing around it.
bool ParseInteger(std::string_view text, int64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && text.front() != '+';
}

std::string ParseField(std::string_view text, const char* what, int64_t max, int64_t& value) {
    if (!ParseInteger(text, value)) return std::string(what) + " is not a whole number";
    if (value < 0 || value > max) return std::string(what) + " is out of range";
    return "";
}

std::string CheckName(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > SCORE_NAME_MAX) return "the name is longer than " + std::to_string(SCORE_NAME_MAX) + " bytes";
    if (HasControl(name)) return "the name has a line break or a control character";
    return "";
}

// The two layers of the credentials: `outer` is name + "|" + the inner hex.
std::string DecodeCredentials(const std::string& name, const std::string& innerHex, Credentials& login) {
    if (std::string error = CheckHexInput(innerHex); !error.empty()) return "the credentials: " + error;
    const std::string inner = Unscramble(innerHex, Login.CredentialKey);
    if (inner == SCRAMBLE_FAILED) return "the credentials fail their checksum";
    const size_t bar = inner.find('|');
    if (bar == std::string::npos) return "the credentials have no password";
    if (inner.compare(0, bar, name) != 0 || bar != name.size()) return "the names of the two layers differ";
    if (std::string error = CheckName(name); !error.empty()) return error;
    login.Name = name;
    login.Password = inner.substr(bar + 1);
    if (login.Password.size() > SCORE_PASSWORD_MAX)
        return "the password is longer than " + std::to_string(SCORE_PASSWORD_MAX) + " bytes";
    if (login.Password.find_first_of("\r\n") != std::string::npos) return "the password has a line break";
    return "";
}

// The outer layer split at its first bar: the name, and what follows it.
std::string DecodeOuter(const std::string& input, std::string& name, std::string& rest) {
    if (std::string error = CheckHexInput(input); !error.empty()) return "the input: " + error;
    const std::string outer = Unscramble(input, "");
    if (outer == SCRAMBLE_FAILED) return "the input fails its checksum";
    const size_t bar = outer.find('|');
    if (bar == std::string::npos) return "the input has no credentials";
    name = outer.substr(0, bar);
    rest = outer.substr(bar + 1);
    return "";
}

}  // namespace

std::string CheckHexInput(const std::string& input) {
    if (input.empty()) return "it is empty";
    for (const char c : input)
        if (!IsHexDigit(c)) return "it is not upper-case hexadecimal";
    if (input.size() % 2 != 0) return "it has an odd number of digits";
    return "";
}

std::string CheckWeek(const std::string& week) {
    int64_t number = 0;
    if (!ParseInteger(week, number) || week.front() == '-') return "the week is not a number";
    if (number != GameInfo.WeekNumber) return "wrong week: this server keeps week " + std::to_string(GameInfo.WeekNumber);
    return "";
}

std::string DecodeLogin(const std::string& input, Credentials& login) {
    std::string name;
    std::string innerHex;
    if (std::string error = DecodeOuter(input, name, innerHex); !error.empty()) return error;
    return DecodeCredentials(name, innerHex, login);
}

std::string DecodeSubmission(const std::string& input, Submission& submission) {
    std::string name;
    std::string rest;
    if (std::string error = DecodeOuter(input, name, rest); !error.empty()) return error;
    const size_t bar = rest.find('|');
    if (bar == std::string::npos) return "the input has no record";
    if (std::string error = DecodeCredentials(name, rest.substr(0, bar), submission.Login); !error.empty())
        return error;
    return DecodeRunText(rest.substr(bar + 1), submission.Played);
}

std::string DecodeRunText(const std::string& text, Run& run) {
    const std::string separator = "|" + SCORE_BEST_SEPARATOR + "|";
    const size_t split = text.find(separator);
    if (split == std::string::npos) return "the record has no best separator";
    const std::string_view all = text;
    const std::vector<std::string_view> main = SplitBars(all.substr(0, split));
    const std::vector<std::string_view> best = SplitBars(all.substr(split + separator.size()));
    if (main.size() != RUN_MAIN_FIELDS)
        return "the record has " + std::to_string(main.size()) + " main fields, not " + std::to_string(RUN_MAIN_FIELDS);
    if (best.size() != RUN_BEST_FIELDS)
        return "the record has " + std::to_string(best.size()) + " best values, not " + std::to_string(RUN_BEST_FIELDS);
    Run parsed;
    parsed.Name = std::string(main[1]);
    if (parsed.Name.size() > SCORE_NAME_MAX || HasControl(parsed.Name))
        return "the record's name is too long or has a control character";
    const std::string errors[] = {
        ParseField(main[0], "the score", RUN_SCORE_MAX, parsed.Score),
        ParseField(main[2], "the badges", RUN_BADGES_MAX, parsed.Badges),
        ParseField(main[3], "the timestamp", RUN_TIMESTAMP_MAX, parsed.Timestamp),
        ParseField(main[4], "the level", RUN_LEVEL_MAX, parsed.Level),
        ParseField(main[5], "the game mode", RUN_GAME_MODE_MAX, parsed.GameMode),
        ParseField(main[6], "the game flags", RUN_GAME_FLAGS_MAX, parsed.GameFlags),
        ParseField(main[7], "the quit mark", 1, parsed.Quit),
    };
    for (const std::string& error : errors)
        if (!error.empty()) return error;
    for (size_t k = 0; k < RUN_BEST_FIELDS; k++)
        if (std::string error = ParseField(best[k], "a best value", RUN_BEST_MAX, parsed.Best[k]); !error.empty())
            return error;
    run = parsed;
    return "";
}

int64_t TableNumber(const Run& run) { return run.GameMode + 100 * run.Level + 1000 * run.GameFlags; }

std::string TableLines(const Run& run) {
    std::string lines = std::to_string(run.Score) + "|" + run.Name + "|" + std::to_string(run.Badges) + "|" +
                        std::to_string(run.Timestamp) + "|" + std::to_string(run.Level) + "|" +
                        std::to_string(run.GameMode) + "|" + std::to_string(run.GameFlags) + "|" +
                        std::to_string(run.Quit) + "\n";
    for (size_t k = 0; k < run.Best.size(); k++) lines += (k > 0 ? "|" : "") + std::to_string(run.Best[k]);
    return lines + "\n";
}
