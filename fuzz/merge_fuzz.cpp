// Fuzz target for the score file's merging save: two copies of the program
// on one game folder. The input is two score files, the first two bytes giving
// the length of the first (little-endian). The first is loaded as this copy's
// history; the second is what the other copy left on disk; then this copy
// saves. Checks that the saved file holds nothing that neither had, that no
// run of either is lost where the hiscore rules keep every run (50 or fewer
// per filter), that each filter keeps at least its 50 newest, and that the
// lines neither could read survive. Built for libFuzzer with clang, and
// linked with a small replay main for the corpus test.
#include "score_fuzz_folder.h"

#include "scores/hiscores.h"
#include "tests/program_records.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

namespace {

// A file's history as a load gives it.
ScoreFileState Load(const std::string& bytes) {
    WriteFuzzScoreFile(bytes);
    ClearProgramRecords();
    ScoreFile = ScoreFileState{};
    LoadScores();
    return ScoreFile;
}

using Filter = std::tuple<int32_t, int32_t, int32_t>;

Filter FilterOf(const Scores& run) { return {run.Level, run.GameMode, run.GameFlags}; }

// How many copies of each record text a list holds.
std::map<std::string, int> Counts(const std::vector<Scores>& runs) {
    std::map<std::string, int> counts;
    for (const Scores& run : runs) counts[ScoreLine(run)]++;
    return counts;
}

std::map<std::string, int> Counts(const std::vector<std::string>& lines) {
    std::map<std::string, int> counts;
    for (const std::string& line : lines) counts[line]++;
    return counts;
}

// As many copies of each text as the one of the two that has more.
std::map<std::string, int> Joined(std::map<std::string, int> a, const std::map<std::string, int>& b) {
    for (const auto& [text, n] : b) a[text] = std::max(a[text], n);
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartScoreFuzz("score merge");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t firstSize = std::min<size_t>(size - 2, static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8);
    const std::string mine(reinterpret_cast<const char*>(data) + 2, firstSize);
    const std::string theirs(reinterpret_cast<const char*>(data) + 2 + firstSize, size - 2 - firstSize);

    const std::string previous = CurrentDirectory();
    if (!ChangeDirectory(ScoreFuzz.Game)) std::abort();
    const ScoreFileState other = Load(theirs);
    ScoreFileState copy = Load(mine);
    // The other copy saved last: its file is on disk when this copy saves.
    WriteFuzzScoreFile(theirs);
    ScoreFile = copy;
    Require(SaveScores(), "the merged file could not be written");
    const std::vector<Scores> inMemory = ScoreFile.LocalScores;
    ClearProgramRecords();
    ScoreFile = ScoreFileState{};
    LoadScores();
    const ScoreFileState reloaded = ScoreFile;
    ChangeDirectory(previous);

    // The saved history is what this copy now holds.
    Require(Counts(reloaded.LocalScores) == Counts(inMemory), "the copy's history is not what it saved");

    const std::map<std::string, int> both = Joined(Counts(copy.LocalScores), Counts(other.LocalScores));
    const std::map<std::string, int> result = Counts(reloaded.LocalScores);
    for (const auto& [text, n] : result) {
        const auto found = both.find(text);
        Require(found != both.end() && found->second >= n, "a run neither copy had");
    }
    // Per filter: every run kept when there are few enough, else at least 50.
    std::map<Filter, int> before;
    std::map<Filter, int> after;
    for (const auto& [text, n] : both) {
        Scores run;
        Require(ParseScoreLine(text, run), "a record text does not read");
        before[FilterOf(run)] += n;
    }
    for (const Scores& run : reloaded.LocalScores) after[FilterOf(run)]++;
    for (const auto& [filter, n] : before) {
        if (n <= HISCORE_KEPT_RUNS) Require(after[filter] == n, "a run lost where the rules keep all");
        else Require(after[filter] >= HISCORE_KEPT_RUNS, "fewer than the 50 newest kept");
    }
    Require(Counts(reloaded.KeptLines) == Joined(Counts(copy.KeptLines), Counts(other.KeptLines)),
            "unread lines lost or repeated");
    return 0;
}
