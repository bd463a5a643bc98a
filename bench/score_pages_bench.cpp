// The score server's web pages under load on loopback, on SQLite and on a
// throwaway PostgreSQL: a store of 100,000 runs of this week (60,000 of them
// in Easy), then in phases of 20 clients at once:
// - submissions alone;
// - the front page and page 3 of Easy, in turn;
// - the same submissions again while 20 more clients read those pages
//   until the submissions are done.
// Prints requests a second with the median, 99th percentile and largest
// latency of each, and the submissions' p99 without and with page traffic.
#include "bench/load_phases.h"
#include "game/game_names.h"
#include "server/score_store.h"
#include "tests/postgres_cluster.h"
#include "tests/score_server_process.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int PAGES_BENCH_RUNS = 100000;
constexpr int PAGES_BENCH_CLIENTS = 20;
constexpr int PAGES_BENCH_PAGES_EACH = 100;
constexpr int PAGES_BENCH_SUBMISSIONS_EACH = 50;

// A browser's request for a page.
std::string PageRequestBytes(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

Scores RunOf(const std::string& name, int64_t score, int mode) {
    Scores run;
    run.Score = score;
    run.Name = name;
    run.Timestamp = 62800000000 + score;
    run.GameMode = mode;
    return run;
}

// The stored runs, in one transaction; false when the store failed.
bool FillStore(const std::string& database) {
    if (!OpenScoreStore(database).empty()) return false;
    bool good = ScoreStore.Driver->Run("BEGIN", {}, nullptr, nullptr) != STORE_FAILED;
    for (int k = 0; k < PAGES_BENCH_RUNS && good; k++) {
        const int mode = k % 10 < 6 ? 0 : k % 10 < 8 ? 1 : 2;
        good = StoreRun(266, RunOf("Filler" + std::to_string(k % 5000), (k * 7919) % 1000003, mode), 0) == STORE_DONE;
    }
    good = good && ScoreStore.Driver->Run("COMMIT", {}, nullptr, nullptr) != STORE_FAILED;
    // The statistics a database that has served a while has by now.
    good = good && ScoreStore.Driver->Run("ANALYZE", {}, nullptr, nullptr) != STORE_FAILED;
    CloseScoreStore();
    return good;
}

bool Measure(const char* title, const std::string& database) {
    const auto loadStart = std::chrono::steady_clock::now();
    if (!FillStore(database)) {
        std::printf("%s: cannot fill the store\n", title);
        return false;
    }
    const double loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
    // Every client of the loader comes from 127.0.0.1.
    ScoreServerProcess server = StartScoreServer(
        SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db", database, "--connections-per-address", "1000",
                             "--registrations-per-hour", "1000000"});
    if (server.Pid < 0) {
        std::printf("%s: the server did not start: %s\n", title, server.Output.c_str());
        return false;
    }
    // Each submitter registers its name first.
    std::vector<ClientWork> logins(PAGES_BENCH_CLIENTS), alone(PAGES_BENCH_CLIENTS), beside(PAGES_BENCH_CLIENTS),
        pages(PAGES_BENCH_CLIENTS);
    for (int c = 0; c < PAGES_BENCH_CLIENTS; c++) {
        const std::string name = "Racer" + std::to_string(c);
        logins[c] = {server.Port, {ClientRequestBytes(LoginPathOf(name, "burrow"))}, "Welcome!"};
        alone[c] = {server.Port, {}, "Stored"};
        beside[c] = {server.Port, {}, "Stored"};
        pages[c] = {server.Port, {}, "<!DOCTYPE html>"};
        for (int k = 0; k < PAGES_BENCH_SUBMISSIONS_EACH; k++) {
            alone[c].Requests.push_back(
                ClientRequestBytes(SubmissionPathOf(name, "burrow", RunOf(name, 1000 + k, c % 3))));
            beside[c].Requests.push_back(
                ClientRequestBytes(SubmissionPathOf(name, "burrow", RunOf(name, 2000 + k, c % 3))));
        }
        for (int k = 0; k < PAGES_BENCH_PAGES_EACH; k++)
            pages[c].Requests.push_back(PageRequestBytes((k + c) % 2 == 0 ? "/" : "/tables/0?page=3"));
    }
    const PhaseFigures registered = RunPhase(logins);
    const PhaseFigures submissions = RunPhase(alone);
    const PhaseFigures pagesAlone = RunPhase(pages);
    // The readers go on until the submissions are done.
    PhaseFigures pagesBeside;
    std::atomic<bool> submitted{false};
    std::thread readers([&] {
        while (!submitted) {
            const PhaseFigures round = RunPhase(pages);
            pagesBeside.Requests += round.Requests;
            pagesBeside.Failures += round.Failures;
            pagesBeside.Seconds += round.Seconds;
            pagesBeside.Late = pagesBeside.Late || round.Late;
            pagesBeside.Latencies.insert(pagesBeside.Latencies.end(), round.Latencies.begin(), round.Latencies.end());
        }
        std::sort(pagesBeside.Latencies.begin(), pagesBeside.Latencies.end());
    });
    const PhaseFigures submissionsBeside = RunPhase(beside);
    submitted = true;
    readers.join();
    const int stopped = StopScoreServer(server);

    std::printf("%s, %d runs stored (in %.1f s), %d clients at once:\n", title, PAGES_BENCH_RUNS, loadSeconds,
                PAGES_BENCH_CLIENTS);
    Print("submissions alone", submissions);
    Print("pages (/ and /tables/0?page=3)", pagesAlone);
    Print("submissions beside page traffic", submissionsBeside);
    Print("  the pages beside them", pagesBeside);
    std::printf("  submissions' p99: %.2f ms alone, %.2f ms beside the pages\n", submissions.Percentile(0.99),
                submissionsBeside.Percentile(0.99));
    const int failures = registered.Failures + submissions.Failures + pagesAlone.Failures + pagesBeside.Failures +
                         submissionsBeside.Failures;
    if (failures > 0 || stopped != 0) std::printf("  FAILED: %d requests answered wrongly\n", failures);
    std::fflush(stdout);
    return failures == 0 && stopped == 0;
}

}  // namespace

int main() {
    NameGame();
    BuildDefaultKey();
    std::string folder = (std::filesystem::temp_directory_path() / "shrew-pages-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "score_pages_bench: cannot make a scratch folder\n");
        return 1;
    }
    bool whole = Measure("Pages on SQLite", folder + "/scores.db");
    std::filesystem::remove_all(folder);
    PostgresCluster cluster;
    if (!cluster.Start()) {
        std::printf("Pages on PostgreSQL: skipped, %s\n", cluster.Error.c_str());
        return whole ? 0 : 1;
    }
    whole = Measure("Pages on PostgreSQL", cluster.Uri) && whole;
    return whole ? 0 : 1;
}
