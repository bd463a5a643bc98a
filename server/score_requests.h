// The score service's requests as data: the scrambled login and submission
// inputs, the record text of a run, the week, the table a run belongs to and
// the two lines a table file keeps for it. Pure functions over texts, so the
// fuzz target drives them directly; everything a client sends is checked here
// before anything is looked up or stored. Leans on the game's codec.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The longest name and password the service keeps, in bytes.
constexpr size_t SCORE_NAME_MAX = 40;
constexpr size_t SCORE_PASSWORD_MAX = 128;

// The ranges a stored run's numbers must fall in.
constexpr int64_t RUN_SCORE_MAX = 2147483647;
constexpr int64_t RUN_BADGES_MAX = 65535;
// 31 Dec 9999 23:59:59 in the timestamps' encoding.
constexpr int64_t RUN_TIMESTAMP_MAX = 321410764799;
constexpr int64_t RUN_LEVEL_MAX = 9;
constexpr int64_t RUN_GAME_MODE_MAX = 2;
constexpr int64_t RUN_GAME_FLAGS_MAX = 999;
constexpr int64_t RUN_BEST_MAX = 2147483647;

// The name and password both layers of a request agree on.
struct Credentials {
    std::string Name;
    std::string Password;
};

// One run as a submission carries it, and as a table file shows it.
struct Run {
    int64_t Score = 0;
    std::string Name;
    int64_t Badges = 0;
    int64_t Timestamp = 0;
    int64_t Level = 0;
    int64_t GameMode = 0;
    int64_t GameFlags = 0;
    int64_t Quit = 0;
    std::array<int64_t, 30> Best{};  // slots 1..30 of the record, from 0
};

struct Submission {
    Credentials Login;
    Run Played;
};

// Each decoder answers "" when the text is good, else what is wrong with it
// in a few words, for a 400 answer.

// Upper-case hexadecimal digits, an even number of them, at least one pair.
std::string CheckHexInput(const std::string& input);
// The week of a request: the decimal week number of this game.
std::string CheckWeek(const std::string& week);
// A login input: Scramble(name + "|" + Scramble(name + "|" + password, credential key), default key).
std::string DecodeLogin(const std::string& input, Credentials& login);
// A submission input: the login's two layers with "|" and the run's record text after the inner one.
std::string DecodeSubmission(const std::string& input, Submission& submission);
// The record text: eight main fields, "|", the best separator, "|", thirty Best values.
std::string DecodeRunText(const std::string& text, Run& run);

// The table a run belongs to: GameMode + 100 x Level + 1000 x GameFlags.
int64_t TableNumber(const Run& run);
// A run's two lines in a table file, each ended by LF: the main fields, then the Best values.
std::string TableLines(const Run& run);
