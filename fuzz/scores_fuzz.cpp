// Fuzz target for the score-line decoder and the score file reader: any bytes
// as one line (scrambled and plain), through the codec, and as a whole
// "nuscores.dat". Checks that what decodes re-encodes to the same record,
// that the codec gives back what it scrambled, and that a loaded file saves
// and loads back as the hiscore rules prune it, the lines it could not read
// included. Built for libFuzzer with clang, and linked with a small replay
// main for the corpus test.
#include "score_fuzz_folder.h"

#include "scores/hiscores.h"
#include "scores/name_entry.h"
#include "tests/program_records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool SameRecord(const Scores& a, const Scores& b) {
    return a.Score == b.Score && a.Timestamp == b.Timestamp && a.Badges == b.Badges && a.Name == b.Name &&
           a.Best == b.Best && a.Level == b.Level && a.GameMode == b.GameMode && a.GameFlags == b.GameFlags &&
           a.Quit == b.Quit;
}

// A record read from a line holds no signs where the file keeps none, and
// writes back as a line that reads as the same record.
void CheckRecord(const Scores& record) {
    Require(record.Badges >= 0 && record.Level >= 0 && record.GameMode >= 0 && record.GameFlags >= 0 &&
                record.Quit >= 0,
            "a negative integer field");
    for (const int32_t value : record.Best) Require(value >= 0, "a negative Best value");
    Scores again;
    Require(ParseScoreLine(ScoreLine(record), again), "a written record does not read back");
    Require(SameRecord(record, again), "a record changed through a write and a read");
    Require(DecodeScoreLine(Scramble(ScoreLine(record), ""), again), "a scrambled record does not decode");
    Require(SameRecord(record, again), "a record changed through the codec");
}

void CheckFile(const std::string& bytes) {
    WriteFuzzScoreFile(bytes);

    ClearProgramRecords();
    ScoreFile = ScoreFileState{};
    // The reader works in the game folder; the fuzzer's own relative paths
    // need the old working folder back afterwards.
    const std::string previous = CurrentDirectory();
    if (!ChangeDirectory(ScoreFuzz.Game)) std::abort();
    LoadScores();
    ScoreFileState loaded = ScoreFile;
    for (const Scores& record : loaded.LocalScores) CheckRecord(record);
    for (size_t i = 1; i < loaded.LocalScores.size(); i++) {
        Require(loaded.LocalScores[i - 1].Timestamp >= loaded.LocalScores[i].Timestamp, "not newest first");
    }
    // A save keeps what the hiscore screen would keep; the newest run stays.
    const std::string newestName = loaded.LocalScores.empty() ? "" : loaded.LocalScores[0].Name;
    PruneScores(loaded.LocalScores);

    Require(SaveScores(), "the score file could not be written");
    ScoreFile = ScoreFileState{};
    ClearProgramRecords();
    LoadScores();
    ChangeDirectory(previous);
    Require(!ScoreFile.FileUnreadable, "a written score file does not read");
    Require(ScoreFile.KeptLines == loaded.KeptLines, "unread lines changed through a save");
    Require(ScoreFile.KeptLoginLine == loaded.KeptLoginLine, "an unread login line changed through a save");
    Require(ScoreFile.LocalScores.size() == loaded.LocalScores.size(), "records lost through a save");
    for (size_t i = 0; i < loaded.LocalScores.size(); i++) {
        Require(SameRecord(ScoreFile.LocalScores[i], loaded.LocalScores[i]), "a record changed through a save");
    }
    // The file now starts with the newest run, which names the player.
    if (!loaded.LocalScores.empty()) {
        Require(NameEntry.PlayerName == newestName, "the player name is not the newest run's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartScoreFuzz("score decoder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    Scores record;
    if (DecodeScoreLine(bytes, record)) CheckRecord(record);
    if (ParseScoreLine(bytes, record)) CheckRecord(record);

    if (!bytes.empty()) {
        Require(Unscramble(Scramble(bytes, ""), "") == bytes, "the codec lost a text (default key)");
        Require(Unscramble(Scramble(bytes, bytes), bytes) == bytes, "the codec lost a text (its own key)");
    }

    CheckFile(bytes);
    return 0;
}
