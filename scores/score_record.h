// The score record: one finished run, and the three texts it travels as. The
// score file keeps it as a line, the online client sends it as a record text,
// a table file lists it as two lines. Every one of them is written and read
// here alone, with nothing of the platform, so the score file, the online
// client and the score server agree on it byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Separates a record's main fields from its Best values.
inline const std::string SCORE_BEST_SEPARATOR = ";]*-\xA3?R58kS8%";

// The key the credentials are scrambled under, in the score file's first
// line and in every request to the score service. The service decodes with
// it, whatever a client sets its own key to.
inline const char* const SCORE_CREDENTIAL_KEY = "7QM24ZT1";

// The Best values a record carries, in slots 1..30.
constexpr int SCORE_BEST_SLOTS = 30;

// The ranges a run's numbers fall in when the score service takes it.
constexpr int64_t RECORD_SCORE_MAX = 2147483647;
constexpr int64_t RECORD_BADGES_MAX = 65535;
// 31 Dec 9999 23:59:59 in the timestamps' encoding.
constexpr int64_t RECORD_TIMESTAMP_MAX = 321410764799;
constexpr int64_t RECORD_LEVEL_MAX = 9;
constexpr int64_t RECORD_GAME_MODE_MAX = 2;
constexpr int64_t RECORD_GAME_FLAGS_MAX = 999;
constexpr int64_t RECORD_BEST_MAX = 2147483647;

// One finished run.
struct Scores {
    int64_t Score = 0;
    int64_t Timestamp = 0;
    int32_t Badges = 0;
    std::string Name;
    std::array<int32_t, SCORE_BEST_SLOTS + 1> Best{};  // slots 1..30; slot 30 = 1 marks a completed game
    int32_t Level = 0;
    int32_t GameMode = 0;  // 0 Easy, 1 Medium, 2 Hard; online records hold -1..-3
    int32_t GameFlags = 0;
    int32_t Quit = 0;  // 1 when the run was abandoned from the pause menu

    // The low 32 bits of other.Timestamp - Timestamp: ascending order is newest first.
    int Compare(const Scores& other) const;
};

// 1 when bit n - 1 of value is set (n = 1..30), else 0.
int TestBit(int value, int n);

// The leading decimal number of a text as 64 bits, saturating; 0 when none.
int64_t ToInt64(const std::string& text);
// A stored integer field: the absolute value of its leading number.
int32_t AbsoluteField(const std::string& text);

// The main fields joined by "|": Score, Name, Badges, Timestamp, Level,
// GameMode, GameFlags, Quit.
std::string RecordMainFields(const Scores& record);
// The 30 Best values joined by "|".
std::string RecordBestFields(const Scores& record);

// The score file's plain line: the main fields, the separator, the Best values.
std::string ScoreLine(const Scores& record);
// The record text the score service takes: the main fields, "|", the
// separator, "|", the Best values.
std::string RecordText(const Scores& record);
// A table file's two lines for a run, each ended by LF: the main fields,
// then the Best values.
std::string TableLines(const Scores& record);

// A record from its "|"-separated main fields and Best values; a missing
// field or one that is no number reads as 0, a name loses its outer blanks.
// How the score file and a table file are read.
Scores RecordFromFields(const std::string& mainFields, const std::string& bestFields);
// Reads a score file's plain line into record; false when it holds no record.
bool ParseScoreLine(const std::string& plain, Scores& record);
// Reads a record text strictly, as the score service takes it: exactly
// eight main fields and thirty Best values, each a plain decimal number in
// its range, a name of at most nameMax bytes without control characters.
// "" when it is good (and record is set), else what is wrong in a few words.
std::string ParseRecordText(const std::string& text, size_t nameMax, Scores& record);

// A decimal integer with an optional minus sign and nothing around it.
bool ParsePlainInteger(std::string_view text, int64_t& value);
// Bytes below 32 or 127, which would break a table file's lines or fields.
bool HasControlCharacters(const std::string& text);

// The table a run belongs to on the score service.
int64_t TableNumber(int64_t gameMode, int64_t level, int64_t gameFlags);
// The table of a record's own GameMode, Level and GameFlags.
int64_t TableNumber(const Scores& record);
