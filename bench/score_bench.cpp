// Score file benchmark: the cost of a history of 100,000 runs at start-up and
// at every save. In a game folder of its own it writes such a file, then
// times loading it, pruning the loaded history as the hiscore screen would,
// and a save (which reads the file again under its lock, merges, prunes and
// writes). The same again for 100,000 runs that the rules keep every one of
// (each in a filter of its own), where the save writes all of them back.
// Each figure is the median of a few rounds, in milliseconds; the target is
// under a second each.
#include "game/game_names.h"
#include "frame/game_info.h"
#include "media/media.h"
#include "scores/codec.h"
#include "scores/hiscores.h"
#include "scores/score_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int BENCH_RUNS = 100000;
constexpr int BENCH_ROUNDS = 3;
constexpr double BENCH_TARGET_MS = 1000.0;

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename F>
double TimeMs(F work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return MsSince(start);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 100,000 runs over the three difficulties, newest first; with `ownFilters`
// each run has a level of its own, so no pruning rule touches it.
std::vector<Scores> History(bool ownFilters) {
    std::vector<Scores> runs;
    runs.reserve(BENCH_RUNS);
    for (int i = 0; i < BENCH_RUNS; i++) {
        Scores r;
        r.Score = (i * 7919) % 100000;
        r.Name = "Player " + std::to_string(i % 97);
        r.Timestamp = 63900000000LL - i;
        r.GameMode = i % 3;
        r.Level = ownFilters ? i : 0;
        runs.push_back(r);
    }
    return runs;
}

// The file as a program that never pruned would have written it.
void WriteHistory(const std::vector<Scores>& runs) {
    const int stream = OpenWrite(SCORE_FILE_NAME);
    WriteLine(stream, Scramble("|", "7QM24ZT1"));
    for (const Scores& r : runs) WriteLine(stream, Scramble(ScoreLine(r), ""));
    CloseStream(stream);
}

struct Figures {
    double load = 0;
    double prune = 0;
    double save = 0;
    size_t loaded = 0;
    size_t saved = 0;
};

Figures Measure(bool ownFilters) {
    const std::vector<Scores> history = History(ownFilters);
    std::vector<double> load, prune, save;
    Figures figures;
    for (int round = 0; round < BENCH_ROUNDS; round++) {
        WriteHistory(history);
        ScoreFile = ScoreFileState{};
        load.push_back(TimeMs([] { LoadScores(); }));
        figures.loaded = ScoreFile.LocalScores.size();
        std::vector<Scores> copy = ScoreFile.LocalScores;
        prune.push_back(TimeMs([&copy] { PruneScores(copy); }));
        save.push_back(TimeMs([] {
            if (!SaveScores()) std::printf("  (the save failed)\n");
        }));
        figures.saved = ScoreFile.LocalScores.size();
    }
    figures.load = Median(load);
    figures.prune = Median(prune);
    figures.save = Median(save);
    return figures;
}

void PrintLine(const char* what, const Figures& f) {
    std::printf("  %-36s load %6.0f   prune %6.0f   save %6.0f   (%zu runs read, %zu kept)\n", what, f.load, f.prune,
                f.save, f.loaded, f.saved);
}

}  // namespace

int main() {
    UseHeadlessMedia();
    ResetMedia();
    NameGame();
    BuildDefaultKey();
    char root[] = "/tmp/shrew-score-bench-XXXXXX";
    if (mkdtemp(root) == nullptr) return 1;
    const std::string game = std::string(root) + "/" + GameFolderName();
    std::filesystem::create_directories(game);
    ChangeDirectory(game);

    std::printf("Score file: %d runs, median of %d rounds, ms\n", BENCH_RUNS, BENCH_ROUNDS);
    const Figures pruned = Measure(false);
    PrintLine("three difficulties (pruned on save)", pruned);
    const Figures kept = Measure(true);
    PrintLine("every run its own filter (all kept)", kept);
    const double worst = std::max({pruned.load, pruned.prune, pruned.save, kept.load, kept.prune, kept.save});
    std::printf("  slowest step %.0f ms (target: under %.0f)\n", worst, BENCH_TARGET_MS);

    ChangeDirectory("/");
    std::error_code error;
    std::filesystem::remove_all(root, error);
    return 0;
}
