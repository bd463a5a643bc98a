// The score server under load: the real program on a loopback port with a
// fresh database, and 50 clients at once, each sending 200 requests in the
// game client's exact bytes over raw sockets (the client's own streams serve
// one thread only): a login that registers it, then submissions of runs of
// its own and table fetches in turn. Prints requests per second, the median
// and 99th-percentile latency, and checks that every submission was
// acknowledged and is in the database. Every request is bounded by socket
// time-outs, the whole run by a deadline.
#include "game/game_names.h"
#include "scores/codec.h"
#include "scores/login.h"
#include "scores/score_file.h"
#include "tests/score_server_process.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int BENCH_CLIENTS = 50;
constexpr int BENCH_REQUESTS = 200;
constexpr std::chrono::seconds BENCH_DEADLINE{300};

using Clock = std::chrono::steady_clock;

struct BenchClient {
    std::vector<std::string> requests;  // in order; the odd ones after the login are submissions
    std::vector<double> latencies;      // milliseconds
    int failures = 0;
    int acknowledged = 0;
};

std::string Zeros() {
    std::string zeros;
    for (int k = 1; k <= 30; k++) zeros += k > 1 ? "|0" : "0";
    return zeros;
}

// The login, then submission and table fetch in turn: 200 requests, 100 of
// them distinct runs.
std::vector<std::string> ClientRequests(int client) {
    const std::string name = "Runner" + std::to_string(client);
    const std::string inner = Scramble(name + "|burrow", SCORE_CREDENTIAL_KEY);
    std::vector<std::string> requests = {
        ClientRequestBytes("/pointbox/login.php?week=266&input=" + Scramble(name + "|" + inner, ""))};
    for (int k = 1; static_cast<int>(requests.size()) < BENCH_REQUESTS; k++) {
        if (k % 2 == 1) {
            const std::string run = std::to_string(k) + "|" + name + "|0|" + std::to_string(62000000000 + client) +
                                    "|0|" + std::to_string(client % 3) + "|0|0|" + SCORE_BEST_SEPARATOR + "|" + Zeros();
            requests.push_back(ClientRequestBytes("/pointbox/scores.php?Week=266&Input=" +
                                                  Scramble(name + "|" + inner + "|" + run, "")));
        } else {
            requests.push_back(ClientRequestBytes("/pointbox/tables/266/" + std::to_string(client % 3) + ".txt"));
        }
    }
    return requests;
}

bool IsSubmission(const std::string& request) { return request.find("/scores.php?") != std::string::npos; }

int64_t StoredRuns(const std::string& database) {
    sqlite3* db = nullptr;
    int64_t count = -1;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM runs", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
        count = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(db);
    return count;
}

double Percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0;
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
    return sorted[index];
}

}  // namespace

int main() {
    NameGame();
    BuildDefaultKey();
    std::string folder = (std::filesystem::temp_directory_path() / "shrew-server-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "score_server_bench: cannot make a scratch folder\n");
        return 1;
    }
    const std::string database = folder + "/scores.db";
    ScoreServerProcess server =
        StartScoreServer(SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db", database});
    if (server.Pid < 0) {
        std::fprintf(stderr, "score_server_bench: the server did not start: %s\n", server.Output.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }

    std::vector<BenchClient> clients(BENCH_CLIENTS);
    for (int c = 0; c < BENCH_CLIENTS; c++) clients[c].requests = ClientRequests(c);
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + BENCH_DEADLINE;
    std::atomic<bool> late{false};
    std::vector<std::thread> threads;
    for (BenchClient& client : clients) {
        threads.emplace_back([&client, &server, deadline, &late] {
            for (const std::string& request : client.requests) {
                if (Clock::now() > deadline) {
                    late = true;
                    return;
                }
                const Clock::time_point sent = Clock::now();
                const std::string answer = SendToServer(server.Port, request);
                client.latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                const int status = AnswerStatus(answer);
                // A table without runs yet answers 404 with its page.
                if (status != 200 && status != 404) client.failures++;
                if (IsSubmission(request) && answer.find("\r\n\r\nStored\n") != std::string::npos)
                    client.acknowledged++;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> latencies;
    int failures = 0;
    int acknowledged = 0;
    int submissions = 0;
    for (const BenchClient& client : clients) {
        latencies.insert(latencies.end(), client.latencies.begin(), client.latencies.end());
        failures += client.failures;
        acknowledged += client.acknowledged;
        submissions += static_cast<int>(std::count_if(client.requests.begin(), client.requests.end(), IsSubmission));
    }
    std::sort(latencies.begin(), latencies.end());
    const int stopped = StopScoreServer(server);
    const int64_t stored = StoredRuns(database);
    std::filesystem::remove_all(folder);

    std::printf("score server: %d clients x %d requests on loopback: %zu requests in %.2f s, %.0f requests/s\n",
                BENCH_CLIENTS, BENCH_REQUESTS, latencies.size(), seconds, static_cast<double>(latencies.size()) / seconds);
    std::printf("  latency p50 %.2f ms, p99 %.2f ms, max %.2f ms; %d failed requests\n", Percentile(latencies, 0.50),
                Percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back(), failures);
    std::printf("  submissions: %d sent, %d acknowledged, %lld stored%s\n", submissions, acknowledged,
                static_cast<long long>(stored), late ? "; stopped at the deadline" : "");
    const bool whole = !late && failures == 0 && acknowledged == submissions && stored == submissions && stopped == 0;
    if (!whole) std::printf("  FAILED: not every request was answered and every submission stored\n");
    return whole ? 0 : 1;
}
