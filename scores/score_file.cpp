// Score records and the local score file. The first line holds the online
// login under its own key; every further line is one run under the default
// key, newest first. A line that does not decode or holds no record is
// skipped, so a damaged file still gives every sound record it has. Lines
// that look like scrambled records (hex of a record's length) are kept and
// written back unchanged after the records, so a save never destroys what
// this run could not read (a file brought over from another week's folder,
// under another key, comes through whole); other junk is dropped. A file
// that is there but cannot be read at all is never replaced. Saving writes a
// temporary file in the game folder and renames it over the old one, so an
// interrupted save leaves the previous file whole.
#include "scores/score_file.h"

#include "frame/debug_log.h"
#include "media/media.h"
#include "scores/codec.h"
#include "scores/login.h"
#include "scores/name_entry.h"

#include <algorithm>
#include <cctype>
#include <limits>

ScoreFileState ScoreFile;

namespace {

// The leading decimal number of a text as 64 bits, saturating; 0 when none.
// Leading blanks and control characters are skipped, as ToInt skips them.
int64_t ToInt64(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) i++;
    bool negative = false;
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
    const int value = ToInt(text);
    if (value == std::numeric_limits<int>::min()) return std::numeric_limits<int>::max();
    return value < 0 ? -value : value;
}

// The login a failed decode of the first line leaves: "XXX" and the
// missing-field mark, or that mark as the title screen shows it ("___").
bool LoginIsTheFailedDecode() {
    if (Login.UserName != SCRAMBLE_FAILED) return false;
    const std::string mark = FIELD_END;
    if (Login.UserPassword.size() != mark.size()) return false;
    for (size_t i = 0; i < mark.size(); i++)
        if (Login.UserPassword[i] != mark[i] && Login.UserPassword[i] != '_') return false;
    return true;
}

// Whether a line that gave no record may still be one under another key:
// only hex, and no longer than any record could be.
bool WorthKeeping(const std::string& line) {
    if (line.empty() || line.size() > SCORE_KEPT_LINE_MAX) return false;
    for (char c : line)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The file holds a history this run has not seen whole: saves leave it alone.
void MarkUnreadable() {
    ScoreFile.FileUnreadable = true;
    LogLine(std::string("\tCould not read ") + SCORE_FILE_NAME + " : it is kept and new scores are not saved");
}

std::string LoginLine() {
    if (!ScoreFile.KeptLoginLine.empty() && LoginIsTheFailedDecode()) return ScoreFile.KeptLoginLine;
    return Scramble(Login.UserName + "|" + Login.UserPassword, Login.CredentialKey);
}

}  // namespace

int Scores::Compare(const Scores& other) const {
    const uint64_t difference = static_cast<uint64_t>(other.Timestamp) - static_cast<uint64_t>(Timestamp);
    return static_cast<int32_t>(static_cast<uint32_t>(difference));
}

int TestBit(int value, int n) {
    if (n < 1 || n > 30) return 0;
    return (value >> (n - 1)) & 1;
}

void SortScores(std::vector<Scores>& list) {
    // Compare keeps only 32 bits of the difference, which is no consistent
    // order for timestamps far apart (a damaged or foreign file); the full
    // timestamps give the same newest-first order wherever Compare is sound.
    std::stable_sort(list.begin(), list.end(),
                     [](const Scores& a, const Scores& b) { return a.Timestamp > b.Timestamp; });
}

std::string ScoreLine(const Scores& record) {
    std::string plain = std::to_string(record.Score) + "|" + record.Name + "|" + std::to_string(record.Badges) + "|" +
                        std::to_string(record.Timestamp) + "|" + std::to_string(record.Level) + "|" +
                        std::to_string(record.GameMode) + "|" + std::to_string(record.GameFlags) + "|" +
                        std::to_string(record.Quit) + SCORE_BEST_SEPARATOR;
    for (int k = 1; k <= 30; k++) {
        if (k > 1) plain += "|";
        plain += std::to_string(record.Best[static_cast<size_t>(k)]);
    }
    return plain;
}

bool ParseScoreLine(const std::string& plain, Scores& record) {
    const std::string main = GetField(plain, SCORE_BEST_SEPARATOR, 1);
    const std::string best = GetField(plain, SCORE_BEST_SEPARATOR, 2);
    if (main.find('|') == std::string::npos) return false;
    auto mainFields = [&main](int n) { return GetField(main, "|", n); };
    auto bestFields = [&best](int n) { return GetField(best, "|", n); };
    record = Scores{};
    record.Score = ToInt64(mainFields(1));
    record.Name = Trim(mainFields(2));
    record.Badges = AbsoluteField(mainFields(3));
    record.Timestamp = ToInt64(mainFields(4));
    record.Level = AbsoluteField(mainFields(5));
    record.GameMode = AbsoluteField(mainFields(6));
    record.GameFlags = AbsoluteField(mainFields(7));
    record.Quit = AbsoluteField(mainFields(8));
    for (int k = 1; k <= 30; k++) record.Best[static_cast<size_t>(k)] = AbsoluteField(bestFields(k));
    return true;
}

bool DecodeScoreLine(const std::string& line, Scores& record) {
    // Every line the program writes is a scramble; anything shorter than the
    // shortest one cannot be a record and decodes to "XXX".
    return ParseScoreLine(Unscramble(line, ""), record);
}

void LoadScores() {
    ScoreFile.FileUnreadable = false;
    ScoreFile.KeptLoginLine.clear();
    ScoreFile.KeptLines.clear();
    if (PathKind(SCORE_FILE_NAME) == 0) return;
    const int stream = OpenRead(SCORE_FILE_NAME);
    // A file that cannot be read leaves the history and login as they are,
    // and is itself left alone by every save of this run.
    if (stream == 0) {
        MarkUnreadable();
        return;
    }

    const std::string loginLine = ReadLine(stream);
    const std::string credentials = Unscramble(loginLine, Login.CredentialKey);
    Login.UserName = GetField(credentials, "|", 1);
    Login.UserPassword = GetField(credentials, "|", 2);
    if (credentials == SCRAMBLE_FAILED && WorthKeeping(loginLine)) ScoreFile.KeptLoginLine = loginLine;

    ScoreFile.LocalScores.clear();
    ScoreFile.RecordCount = 0;
    do {
        const std::string line = ReadLine(stream);
        Scores record;
        if (DecodeScoreLine(line, record)) {
            if (ScoreFile.RecordCount == 0) NameEntry.PlayerName = record.Name;
            ScoreFile.RecordCount++;
            ScoreFile.LocalScores.push_back(std::move(record));
        } else if (WorthKeeping(line)) {
            ScoreFile.KeptLines.push_back(line);
        }
    } while (!Eof(stream));
    // A read that failed part way leaves the rest of the history unseen.
    if (StreamFailed(stream)) {
        MarkUnreadable();
    }
    SortScores(ScoreFile.LocalScores);
    CloseStream(stream);
}

bool SaveScores() {
    // Replacing a file this run could not read would leave only this run's
    // games. Once it is gone (removed by hand) there is nothing to lose.
    if (ScoreFile.FileUnreadable && PathKind(SCORE_FILE_NAME) != 0) {
        LogLine(std::string("\tScores not saved : ") + SCORE_FILE_NAME + " could not be read");
        return false;
    }

    const int stream = OpenWrite(SCORE_FILE_TEMP);
    if (stream == 0) {
        LogLine(std::string("\tScores not saved : ") + SCORE_FILE_TEMP + " could not be created");
        return false;
    }

    WriteLine(stream, LoginLine());
    SortScores(ScoreFile.LocalScores);
    for (const Scores& record : ScoreFile.LocalScores) {
        if (record.GameMode < 0) continue;
        WriteLine(stream, Scramble(ScoreLine(record), ""));
    }
    for (const std::string& line : ScoreFile.KeptLines) WriteLine(stream, line);

    // The old file is replaced only by a complete new one on disk.
    const bool flushed = FlushStream(stream, true);
    const bool closed = CloseStream(stream);
    if (!flushed || !closed || !RenameFile(SCORE_FILE_TEMP, SCORE_FILE_NAME)) {
        RemoveFile(SCORE_FILE_TEMP);
        LogLine(std::string("\tScores not saved : ") + SCORE_FILE_NAME + " could not be written");
        return false;
    }
    return true;
}
