// The score record's texts, written and read in one place. Leans on the text
// utilities alone (GetFields, ToInt, Trim), so the score server links it
// without the platform.
#include "scores/score_record.h"

#include "media/media.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// ParseRecordText demands exactly this many main fields, in the order RecordMainFields writes
// them: Score, Name, Badges, Timestamp, Level, GameMode, GameFlags, Quit.
constexpr size_t RECORD_MAIN_FIELDS = 8;

// Cuts at every bar and keeps empty pieces, so the field count is exact: "a||b" gives three
// fields, a trailing bar adds an empty last field, and "" gives one empty field.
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

// Parses a field into a number of the record, "" or what is wrong with it.
template <typename Number>
std::string ParseField(std::string_view text, const char* what, int64_t max, Number& field) {
    // Negatives pass ParsePlainInteger and are turned away by the range check below, so every
    // stored number ends up between 0 and max.
    int64_t value = 0;
    if (!ParsePlainInteger(text, value)) return std::string(what) + " is not a whole number";
    if (value < 0 || value > max) return std::string(what) + " is out of range";
    field = static_cast<Number>(value);
    return "";
}

}  // namespace

int Scores::Compare(const Scores& other) const {
    // The subtraction is done unsigned, then only the low 32 bits are kept as a signed result. For
    // example, Timestamp 100 against other.Timestamp 160 gives 60, which is positive, so the newer
    // other sorts after this one.
    const uint64_t difference = static_cast<uint64_t>(other.Timestamp) - static_cast<uint64_t>(Timestamp);
    return static_cast<int32_t>(static_cast<uint32_t>(difference));
}

int TestBit(int value, int n) {
    // An n outside 1..30 gives 0 rather than shifting by a bad amount. For example, TestBit(5, 3)
    // takes (5 >> 2) & 1, which is 1.
    if (n < 1 || n > 30) return 0;
    return (value >> (n - 1)) & 1;
}

// Leading blanks and control characters are skipped, as ToInt skips them.
int64_t ToInt64(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) i++;
    bool negative = false;
    // At most one sign is taken; a sign with no digits after it leaves the magnitude at 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint64_t magnitude = 0;
    constexpr uint64_t LIMIT = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        if (magnitude > LIMIT) magnitude = LIMIT;
    }
    const int64_t value = static_cast<int64_t>(magnitude);
    return negative ? -value : value;
}

// Stored integer fields keep no sign; the most negative number has no
// positive twin and becomes the largest.
int32_t AbsoluteField(const std::string& text) {
    // ToInt("-7") gives 7. The most negative int has no positive value, so it is mapped to the
    // largest int instead of being negated.
    const int value = ToInt(text);
    if (value == std::numeric_limits<int>::min()) return std::numeric_limits<int>::max();
    return value < 0 ? -value : value;
}

std::string RecordMainFields(const Scores& record) {
    // The order here fixes the positions 1..8 that RecordFromFields reads back.
    return std::to_string(record.Score) + "|" + record.Name + "|" + std::to_string(record.Badges) + "|" +
           std::to_string(record.Timestamp) + "|" + std::to_string(record.Level) + "|" +
           std::to_string(record.GameMode) + "|" + std::to_string(record.GameFlags) + "|" +
           std::to_string(record.Quit);
}

std::string RecordBestFields(const Scores& record) {
    std::string text;
    // Slot 0 is never written. Slots 1..30 are joined with no leading or trailing bar.
    for (size_t k = 1; k <= SCORE_BEST_SLOTS; k++) text += (k > 1 ? "|" : "") + std::to_string(record.Best[k]);
    return text;
}

std::string ScoreLine(const Scores& record) {
    return RecordMainFields(record) + SCORE_BEST_SEPARATOR + RecordBestFields(record);
}

std::string RecordText(const Scores& record) {
    // This differs from ScoreLine only by the bars around the separator, and that "|separator|" is
    // the form ParseRecordText looks for.
    return RecordMainFields(record) + "|" + SCORE_BEST_SEPARATOR + "|" + RecordBestFields(record);
}

std::string TableLines(const Scores& record) {
    return RecordMainFields(record) + "\n" + RecordBestFields(record) + "\n";
}

Scores RecordFromFields(const std::string& mainFields, const std::string& bestFields) {
    // The fields are cut once, each as GetField would give it.
    const std::vector<std::string> main = GetFields(mainFields, "|");
    const std::vector<std::string> best = GetFields(bestFields, "|");
    auto field = [](const std::vector<std::string>& fields, size_t n) -> std::string {
        // n counts from 1. A field past the end gives FIELD_END instead of indexing out of range.
        return n <= fields.size() ? fields[n - 1] : std::string(FIELD_END);
    };
    Scores record;
    record.Score = ToInt64(field(main, 1));
    // Only the name is trimmed, so the record comes back as the file gives it, not always as it
    // was written.
    record.Name = Trim(field(main, 2));
    record.Badges = AbsoluteField(field(main, 3));
    record.Timestamp = ToInt64(field(main, 4));
    record.Level = AbsoluteField(field(main, 5));
    record.GameMode = AbsoluteField(field(main, 6));
    record.GameFlags = AbsoluteField(field(main, 7));
    record.Quit = AbsoluteField(field(main, 8));
    for (size_t k = 1; k <= SCORE_BEST_SLOTS; k++) record.Best[k] = AbsoluteField(field(best, k));
    return record;
}

bool ParseScoreLine(const std::string& plain, Scores& record) {
    const std::vector<std::string> parts = GetFields(plain, SCORE_BEST_SEPARATOR);
    // A first part without any bar holds no main fields, so the line counts as no record and
    // record is left untouched.
    if (parts[0].find('|') == std::string::npos) return false;
    // A line with no separator still reads; its Best values come from FIELD_END.
    record = RecordFromFields(parts[0], parts.size() > 1 ? parts[1] : std::string(FIELD_END));
    return true;
}

std::string ParseRecordText(const std::string& text, size_t nameMax, Scores& record) {
    const std::string separator = "|" + SCORE_BEST_SEPARATOR + "|";
    // The main fields end at the first occurrence of the bar-wrapped separator.
    const size_t split = text.find(separator);
    if (split == std::string::npos) return "the record has no best separator";
    const std::string_view all = text;
    const std::vector<std::string_view> main = SplitBars(all.substr(0, split));
    const std::vector<std::string_view> best = SplitBars(all.substr(split + separator.size()));
    if (main.size() != RECORD_MAIN_FIELDS)
        return "the record has " + std::to_string(main.size()) + " main fields, not " +
               std::to_string(RECORD_MAIN_FIELDS);
    if (best.size() != SCORE_BEST_SLOTS)
        return "the record has " + std::to_string(best.size()) + " best values, not " +
               std::to_string(SCORE_BEST_SLOTS);
    Scores parsed;
    parsed.Name = std::string(main[1]);
    // The name is checked before the numbers, so its error is the one reported.
    if (parsed.Name.size() > nameMax || HasControlCharacters(parsed.Name)) return "the record's name is too long or has a control character";
    // Every field is parsed into parsed, and the first error in field order is returned. record
    // changes only on full success, since parsed is copied at the end.
    const std::string errors[] = {
        ParseField(main[0], "the score", RECORD_SCORE_MAX, parsed.Score),
        ParseField(main[2], "the badges", RECORD_BADGES_MAX, parsed.Badges),
        ParseField(main[3], "the timestamp", RECORD_TIMESTAMP_MAX, parsed.Timestamp),
        ParseField(main[4], "the level", RECORD_LEVEL_MAX, parsed.Level),
        ParseField(main[5], "the game mode", RECORD_GAME_MODE_MAX, parsed.GameMode),
        ParseField(main[6], "the game flags", RECORD_GAME_FLAGS_MAX, parsed.GameFlags),
        ParseField(main[7], "the quit mark", 1, parsed.Quit),
    };
    for (const std::string& error : errors)
        if (!error.empty()) return error;
    // Text field k - 1 fills record slot k, leaving slot 0 untouched.
    for (size_t k = 1; k <= SCORE_BEST_SLOTS; k++)
        if (std::string error = ParseField(best[k - 1], "a best value", RECORD_BEST_MAX, parsed.Best[k]);
            !error.empty())
            return error;
    record = parsed;
    return "";
}

bool ParsePlainInteger(std::string_view text, int64_t& value) {
    // A 64-bit value needs at most 20 characters (a minus sign and 19 digits). from_chars must
    // consume every character, so blanks or trailing text fail, and an overflow comes back as an
    // error.
    if (text.empty() || text.size() > 20) return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && text.front() != '+';
}

bool HasControlCharacters(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
    return false;
}

int64_t TableNumber(int64_t gameMode, int64_t level, int64_t gameFlags) {
    // For example, game mode 2, level 3 and flags 5 give 2 + 300 + 5000 = 5302. Within the
    // service's ranges (mode 0..2, level 0..9), each combination gets its own number.
    return gameMode + 100 * level + 1000 * gameFlags;
}

int64_t TableNumber(const Scores& record) { return TableNumber(record.GameMode, record.Level, record.GameFlags); }
