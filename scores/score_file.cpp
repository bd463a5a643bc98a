// Score records and the local score file. The first line holds the online
// login under its own key; every further line is one run under the default
// key, newest first. A line that does not decode or holds no record is
// skipped, so a damaged file still gives every sound record it has. Lines
// that look like scrambled records (hex of a record's length) are kept and
// written back unchanged after the records, so a save never destroys what
// this run could not read (a file brought over from another week's folder,
// under another key, comes through whole); other junk is dropped. The load
// counts both in the log, as nothing on screen shows them. A file
// that is there but cannot be read at all is never replaced. Copies of the
// program may share the game folder: a save takes the lock beside the file,
// reads it again and adds what this run has that it lacks, so each copy's
// runs survive the others' saves. The new file is written beside the old one
// and renamed over it, so an interrupted save leaves the previous file whole.
#include "scores/score_file.h"

#include "frame/debug_log.h"
#include "frame/game_info.h"
#include "media/media.h"
#include "scores/codec.h"
#include "scores/hiscores.h"
#include "scores/login.h"
#include "scores/name_entry.h"
#include "scores/timestamps.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

ScoreFileState ScoreFile;

namespace {

// The score file: in the game folder, or in the user's folder when there is one.
std::string ScoreFilePath() { return UserFile(SCORE_FILE_NAME, SCORE_FILE_NAME); }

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

bool NewerRun(const Scores& a, const Scores& b) { return a.Timestamp > b.Timestamp; }

constexpr int SCORE_READ_MISSING = 0;
constexpr int SCORE_READ_DONE = 1;
constexpr int SCORE_READ_FAILED = 2;

// Reads the file of the working folder: its first line to onLogin, then every
// further line to onLine (at least one, as an empty file gives one empty
// line). SCORE_READ_FAILED when it is there but could not be opened, or its
// reading failed part way.
template <typename OnLogin, typename OnLine>
int ReadScoreFile(OnLogin onLogin, OnLine onLine) {
    if (PathKind(ScoreFilePath()) == 0) return SCORE_READ_MISSING;
    const int stream = OpenRead(ScoreFilePath());
    if (stream == 0) return SCORE_READ_FAILED;
    onLogin(ReadLine(stream));
    do {
        onLine(ReadLine(stream));
    } while (!Eof(stream));
    const bool failed = StreamFailed(stream);
    CloseStream(stream);
    return failed ? SCORE_READ_FAILED : SCORE_READ_DONE;
}

// What the file holds now joined with this run's history, and its lines.
struct JoinedHistory {
    std::vector<Scores> runs;
    std::vector<std::string> lines;  // each run's scrambled line; empty for runs never written
    std::vector<std::string> keptLines;
};

// Reads the file again and adds to this run's history what it lacks: runs
// (the same run is the same line, as a record text always scrambles alike)
// and kept lines, as many copies of each as the file has beyond this run's.
// False when the file is there but could not be read.
bool JoinFileHistory(JoinedHistory& joined) {
    joined.runs = ScoreFile.LocalScores;
    joined.lines.assign(joined.runs.size(), std::string());
    for (size_t i = 0; i < joined.runs.size(); i++)
        if (joined.runs[i].GameMode >= 0) joined.lines[i] = Scramble(ScoreLine(joined.runs[i]), "");
    // Each line this run writes: the copies of it the file has not shown yet,
    // and a run written as it. The lines stay put while the file is read.
    struct Unmatched {
        size_t copies = 0;
        size_t run = 0;
    };
    std::unordered_map<std::string_view, Unmatched> unmatched;
    unmatched.reserve(joined.runs.size());
    for (size_t i = 0; i < joined.runs.size(); i++) {
        if (joined.lines[i].empty()) continue;
        Unmatched& entry = unmatched.try_emplace(joined.lines[i], Unmatched{0, i}).first->second;
        entry.copies++;
    }
    std::unordered_map<std::string, size_t> keptUnmatched;
    for (const std::string& line : ScoreFile.KeptLines) keptUnmatched[line]++;

    std::vector<Scores> added;
    std::vector<std::string> addedLines;
    const int read = ReadScoreFile([](const std::string&) {}, [&](const std::string& line) {
        Scores record;
        std::string key = line;
        auto match = unmatched.find(key);
        // Only a line this run would not write itself needs decoding: a new
        // run, or a run of this history written another way.
        if (match == unmatched.end()) {
            if (!DecodeScoreLine(line, record)) {
                if (!WorthKeeping(line)) return;
                joined.keptLines.push_back(line);
                auto kept = keptUnmatched.find(line);
                if (kept != keptUnmatched.end() && kept->second > 0) kept->second--;
                return;
            }
            key = Scramble(ScoreLine(record), "");
            match = unmatched.find(key);
        }
        if (match != unmatched.end()) {
            if (match->second.copies > 0) {
                match->second.copies--;
                return;
            }
            record = joined.runs[match->second.run];
        }
        added.push_back(std::move(record));
        addedLines.push_back(std::move(key));
    });
    if (read == SCORE_READ_FAILED) return false;

    for (size_t i = 0; i < added.size(); i++) {
        joined.runs.push_back(std::move(added[i]));
        joined.lines.push_back(std::move(addedLines[i]));
    }
    for (const std::string& line : ScoreFile.KeptLines) {
        auto kept = keptUnmatched.find(line);
        if (kept->second == 0) continue;
        kept->second--;
        joined.keptLines.push_back(line);
    }
    return true;
}

// Puts the history newest first and drops what the hiscore rules prune.
void SortAndPrune(JoinedHistory& joined) {
    std::vector<size_t> order(joined.runs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&joined](size_t a, size_t b) { return NewerRun(joined.runs[a], joined.runs[b]); });
    std::vector<Scores> runs;
    std::vector<std::string> lines;
    runs.reserve(order.size());
    lines.reserve(order.size());
    for (const size_t i : order) {
        runs.push_back(std::move(joined.runs[i]));
        lines.push_back(std::move(joined.lines[i]));
    }
    const std::vector<bool> doomed = ScoresToPrune(runs);
    joined.runs.clear();
    joined.lines.clear();
    for (size_t i = 0; i < runs.size(); i++) {
        if (doomed[i]) continue;
        joined.runs.push_back(std::move(runs[i]));
        joined.lines.push_back(std::move(lines[i]));
    }
}

// The merge and the write of a save, under its lock.
bool MergeAndWrite() {
    JoinedHistory joined;
    if (!JoinFileHistory(joined)) {
        LogLine(std::string("\tScores not saved : ") + SCORE_FILE_NAME + " could not be read");
        return false;
    }
    SortAndPrune(joined);

    const int stream = OpenReplacement(ScoreFilePath());
    if (stream == 0) {
        LogLine(std::string("\tScores not saved : a new ") + SCORE_FILE_NAME + " could not be created");
        return false;
    }
    WriteLine(stream, LoginLine());
    for (const std::string& line : joined.lines)
        if (!line.empty()) WriteLine(stream, line);
    for (const std::string& line : joined.keptLines) WriteLine(stream, line);
    // The old file is replaced only by a complete new one on disk.
    if (!CommitReplacement(stream)) {
        LogLine(std::string("\tScores not saved : ") + SCORE_FILE_NAME + " could not be written");
        return false;
    }
    ScoreFile.LocalScores = std::move(joined.runs);
    ScoreFile.KeptLines = std::move(joined.keptLines);
    return true;
}

}  // namespace

void SortScores(std::vector<Scores>& list) {
    // Compare keeps only 32 bits of the difference, which is no consistent
    // order for timestamps far apart (a damaged or foreign file); the full
    // timestamps give the same newest-first order wherever Compare is sound.
    std::stable_sort(list.begin(), list.end(), NewerRun);
}

bool DecodeScoreLine(const std::string& line, Scores& record) {
    // Every line the program writes is a scramble; anything shorter than the
    // shortest one cannot be a record and decodes to "XXX".
    return ParseScoreLine(Unscramble(line, ""), record);
}

void AddPendingRun() {
    if (!ScoreFile.PendingRun) return;
    Scores record = *ScoreFile.PendingRun;
    ScoreFile.PendingRun.reset();
    record.Name = NameEntry.PlayerName;
    record.Timestamp = MakeTimestamp("");
    // The run as a load reads it, so that this copy and the file, and every
    // other copy, agree on what the run's record text is.
    ParseScoreLine(ScoreLine(record), record);
    ScoreFile.LocalScores.push_back(std::move(record));
    SortScores(ScoreFile.LocalScores);
}

void LoadScores() {
    ScoreFile.FileUnreadable = false;
    ScoreFile.KeptLoginLine.clear();
    ScoreFile.KeptLines.clear();
    bool started = false;
    size_t dropped = 0;
    const int read = ReadScoreFile(
        [&started](const std::string& loginLine) {
            started = true;
            const std::string credentials = Unscramble(loginLine, Login.CredentialKey);
            Login.UserName = GetField(credentials, "|", 1);
            Login.UserPassword = GetField(credentials, "|", 2);
            if (credentials == SCRAMBLE_FAILED && WorthKeeping(loginLine)) ScoreFile.KeptLoginLine = loginLine;
            ScoreFile.LocalScores.clear();
            ScoreFile.RecordCount = 0;
        },
        [&dropped](const std::string& line) {
            Scores record;
            if (DecodeScoreLine(line, record)) {
                if (ScoreFile.RecordCount == 0) NameEntry.PlayerName = record.Name;
                ScoreFile.RecordCount++;
                ScoreFile.LocalScores.push_back(std::move(record));
            } else if (WorthKeeping(line)) {
                ScoreFile.KeptLines.push_back(line);
            } else if (!Trim(line).empty()) {
                dropped++;
            }
        });
    // A file that cannot be read leaves the history and login as they are, and
    // one whose reading failed part way leaves the rest unseen: either way the
    // file is left alone by every save of this run.
    if (read == SCORE_READ_FAILED) MarkUnreadable();
    if (started) SortScores(ScoreFile.LocalScores);
    // Damage the player cannot see on the hiscore screen is told in the log.
    const size_t damaged = ScoreFile.KeptLines.size() + (ScoreFile.KeptLoginLine.empty() ? 0 : 1);
    if (damaged > 0) LogLine("\tDamaged score lines kept as they are : " + std::to_string(damaged));
    if (dropped > 0) LogLine("\tLines that could be no score line, dropped : " + std::to_string(dropped));
}

bool SaveScores() {
    // Anywhere but the game folder the file would land where no start reads it.
    if (!InGameFolder()) {
        LogLine(std::string("\tScores not saved : no game folder ") + GameFolderName());
        return false;
    }
    // Replacing a file this run could not read would leave only this run's
    // games. Once it is gone (removed by hand) there is nothing to lose.
    if (ScoreFile.FileUnreadable && PathKind(ScoreFilePath()) != 0) {
        LogLine(std::string("\tScores not saved : ") + SCORE_FILE_NAME + " could not be read");
        return false;
    }
    // Another copy's save in between the reading and the writing would be
    // lost, so saves take turns. Without the lock (a folder where it cannot
    // be made, a copy that holds it far too long) the save still merges what
    // the file holds now.
    const int lock = LockFile(UserFile(SCORE_FILE_LOCK, SCORE_FILE_LOCK), SCORE_LOCK_WAIT_MS);
    const bool saved = MergeAndWrite();
    CloseStream(lock);
    return saved;
}
