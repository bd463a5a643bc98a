// The score server under load on loopback, on each engine in the same run:
// SQLite with one server, PostgreSQL (a throwaway cluster) with one server
// and with two servers on the one database. 20 clients at once send the
// game client's exact bytes over raw sockets (the client's own streams serve
// one thread only), each request on a connection of its own, in phases:
// - new logins, each registering a name (argon2id on purpose slow);
// - logins of those names again, whose passwords the servers remember;
// - submissions of distinct runs, every one of which must be acknowledged
//   and found in the database afterwards;
// - submissions again while ten more clients register new names, to show
//   the submissions keep their latency while logins queue for the hashing.
// With two servers, client k talks to server k mod 2. Then, on SQLite, one
// client's submissions while the server holds 10,000 idle connections from
// ten other loopback addresses. Prints requests per second with the median,
// 99th percentile and largest latency of each phase, and the ratios the
// targets name. Every request is bounded by
// socket time-outs, every phase by a deadline. The loader shares the cores
// with the servers and the database.
#include "bench/load_phases.h"
#include "game/game_names.h"
#include "server/score_store.h"
#include "tests/postgres_cluster.h"
#include "tests/score_server_process.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int BENCH_CLIENTS = 20;
constexpr int BENCH_NEW_LOGINS_EACH = 4;
constexpr int BENCH_KNOWN_LOGINS_EACH = 100;
constexpr int BENCH_SUBMISSIONS_EACH = 150;
constexpr int BENCH_MIXED_REGISTERING = 10;

std::string NameOf(const std::string& prefix, int client, int k) {
    return prefix + std::to_string(client) + "x" + std::to_string(k);
}

Scores RunOf(const std::string& name, int client, int k) {
    Scores run;
    run.Score = k + 1;
    run.Name = name;
    run.Timestamp = 62000000000 + client;
    run.GameMode = client % 3;
    return run;
}

struct SetupFigures {
    PhaseFigures NewLogins, KnownLogins, Submissions, MixedSubmissions, MixedLogins;
    int64_t Stored = -1;
    bool Whole = false;
};

// One setup: `servers` servers on `database`, the four phases.
SetupFigures Measure(const char* title, const std::string& database, int servers) {
    SetupFigures figures;
    std::vector<ScoreServerProcess> running;
    for (int k = 0; k < servers; k++) {
        // Every client of the loader comes from 127.0.0.1.
        running.push_back(StartScoreServer(SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db", database,
                                                                "--connections-per-address", "1000",
                                                                "--registrations-per-hour", "1000000"}));
        if (running.back().Pid < 0) {
            std::printf("%s: the server did not start: %s\n", title, running.back().Output.c_str());
            for (ScoreServerProcess& server : running) StopScoreServer(server);
            return figures;
        }
    }
    const auto portOf = [&running](int client) { return running[client % running.size()].Port; };

    std::vector<ClientWork> newLogins(BENCH_CLIENTS), knownLogins(BENCH_CLIENTS), submissions(BENCH_CLIENTS);
    for (int c = 0; c < BENCH_CLIENTS; c++) {
        newLogins[c] = {portOf(c), {}, "Welcome!"};
        knownLogins[c] = {portOf(c), {}, "Password Correct"};
        submissions[c] = {portOf(c), {}, "Stored"};
        for (int k = 0; k < BENCH_NEW_LOGINS_EACH; k++)
            newLogins[c].Requests.push_back(ClientRequestBytes(LoginPathOf(NameOf("Runner", c, k), "burrow")));
        for (int k = 0; k < BENCH_KNOWN_LOGINS_EACH; k++)
            knownLogins[c].Requests.push_back(
                ClientRequestBytes(LoginPathOf(NameOf("Runner", c, k % BENCH_NEW_LOGINS_EACH), "burrow")));
        const std::string name = NameOf("Runner", c, 0);
        for (int k = 0; k < BENCH_SUBMISSIONS_EACH; k++)
            submissions[c].Requests.push_back(ClientRequestBytes(SubmissionPathOf(name, "burrow", RunOf(name, c, k))));
    }
    figures.NewLogins = RunPhase(newLogins);
    figures.KnownLogins = RunPhase(knownLogins);
    figures.Submissions = RunPhase(submissions);

    // The same submitters with runs of their own again, beside clients that
    // register new names the whole time.
    std::vector<ClientWork> mixed(BENCH_CLIENTS);
    for (int c = 0; c < BENCH_CLIENTS; c++) {
        const std::string name = NameOf("Runner", c, 1);
        mixed[c] = {portOf(c), {}, "Stored"};
        for (int k = 0; k < BENCH_SUBMISSIONS_EACH; k++)
            mixed[c].Requests.push_back(ClientRequestBytes(SubmissionPathOf(name, "burrow", RunOf(name, c, k))));
    }
    std::vector<ClientWork> registering(BENCH_MIXED_REGISTERING);
    for (int c = 0; c < BENCH_MIXED_REGISTERING; c++) {
        registering[c] = {portOf(c), {}, "Welcome!"};
        for (int k = 0; k < 2 * BENCH_NEW_LOGINS_EACH; k++)
            registering[c].Requests.push_back(ClientRequestBytes(LoginPathOf(NameOf("Newcomer", c, k), "burrow")));
    }
    std::thread newcomers([&] { figures.MixedLogins = RunPhase(registering); });
    figures.MixedSubmissions = RunPhase(mixed);
    newcomers.join();

    int stopped = 0;
    for (ScoreServerProcess& server : running) stopped |= StopScoreServer(server);
    std::vector<StoredRun> runs;
    if (OpenScoreStore(database).empty() && AllRuns(runs) == STORE_DONE) figures.Stored = static_cast<int64_t>(runs.size());
    CloseScoreStore();

    const int sent = 2 * BENCH_CLIENTS * BENCH_SUBMISSIONS_EACH;
    const int acknowledged = figures.Submissions.Acknowledged + figures.MixedSubmissions.Acknowledged;
    const int failures = figures.NewLogins.Failures + figures.KnownLogins.Failures + figures.Submissions.Failures +
                         figures.MixedSubmissions.Failures + figures.MixedLogins.Failures;
    figures.Whole = stopped == 0 && failures == 0 && acknowledged == sent && figures.Stored == sent;
    std::printf("%s, %d client%s at once:\n", title, BENCH_CLIENTS, BENCH_CLIENTS == 1 ? "" : "s");
    Print("logins, new passwords", figures.NewLogins);
    Print("logins, remembered passwords", figures.KnownLogins);
    Print("submissions", figures.Submissions);
    Print("submissions beside new logins", figures.MixedSubmissions);
    Print("  the new logins beside them", figures.MixedLogins);
    std::printf("  submissions: %d sent, %d acknowledged, %lld stored%s\n", sent, acknowledged,
                static_cast<long long>(figures.Stored), figures.Whole ? "" : "; FAILED: not every request answered and stored");
    std::fflush(stdout);
    return figures;
}

// Idle connections the server holds while one client submits, spread over
// ten loopback addresses; fewer when this process's descriptors are fewer.
constexpr int BENCH_IDLE_CONNECTIONS = 10000;
constexpr int BENCH_IDLE_ADDRESSES = 10;
constexpr int BENCH_IDLE_SUBMISSIONS = 300;

// A line of /proc/PID/status ("Threads", "VmRSS") as it stands there.
std::string StatusLine(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    return "?";
}

// One client's submissions alone, then while the server holds idle
// connections; false when a submission failed.
bool MeasureBesideIdle(const std::string& database) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    const int wanted = static_cast<int>(
        std::min<rlim_t>(BENCH_IDLE_CONNECTIONS, limit.rlim_cur > 200 ? limit.rlim_cur - 200 : 0));
    ScoreServerProcess server = StartScoreServer(
        SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db", database, "--max-connections",
                             std::to_string(wanted + 100), "--connections-per-address",
                             std::to_string(BENCH_IDLE_CONNECTIONS), "--first-byte-wait", "600", "--request-wait", "600"});
    if (server.Pid < 0) {
        std::printf("idle connections: the server did not start: %s\n", server.Output.c_str());
        return false;
    }
    // The same client first without them.
    const std::string name = "Idler";
    std::vector<ClientWork> work(1);
    work[0] = {server.Port, {ClientRequestBytes(LoginPathOf(name, "burrow"))}, "Welcome!"};
    const PhaseFigures login = RunPhase(work);
    work[0] = {server.Port, {}, "Stored"};
    for (int k = 0; k < BENCH_IDLE_SUBMISSIONS; k++)
        work[0].Requests.push_back(ClientRequestBytes(SubmissionPathOf(name, "burrow", RunOf(name, 0, k))));
    const PhaseFigures alone = RunPhase(work);

    std::vector<int> idle;
    for (int k = 0; k < wanted; k++) {
        const std::string from = "127.0.0." + std::to_string(10 + k % BENCH_IDLE_ADDRESSES);
        const int socket = ConnectToServer(server.Port, from.c_str());
        if (socket < 0) break;
        idle.push_back(socket);
    }
    work[0] = {server.Port, {}, "Stored"};
    for (int k = 0; k < BENCH_IDLE_SUBMISSIONS; k++)
        work[0].Requests.push_back(
            ClientRequestBytes(SubmissionPathOf(name, "burrow", RunOf(name, 0, BENCH_IDLE_SUBMISSIONS + k))));
    const PhaseFigures submissions = RunPhase(work);
    const std::string page = AnswerBody(SendToServer(server.Port, ClientRequestBytes("/metrics")));
    const size_t at = page.find("\nshrew_front_connections ");
    const long long held = at == std::string::npos ? -1 : std::atoll(page.c_str() + at + 25) - 1;
    const std::string threads = StatusLine(server.Pid, "Threads");
    const std::string memory = StatusLine(server.Pid, "VmRSS");
    for (const int socket : idle) close(socket);
    StopScoreServer(server);
    const bool whole = login.Failures == 0 && alone.Acknowledged == BENCH_IDLE_SUBMISSIONS &&
                       submissions.Acknowledged == BENCH_IDLE_SUBMISSIONS;
    std::printf("SQLite, one server holding idle connections: %zu opened, %lld held; the server's threads %s, "
                "resident memory %s\n",
                idle.size(), held, threads.c_str(), memory.c_str());
    Print("one client's submissions, alone", alone);
    Print("  the same beside them", submissions);
    if (!whole) std::printf("  FAILED: not every submission beside the idle connections was stored\n");
    std::fflush(stdout);
    return whole;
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
    const SetupFigures sqlite = Measure("SQLite, one server", folder + "/scores.db", 1);
    bool whole = sqlite.Whole && MeasureBesideIdle(folder + "/idle.db");
    std::filesystem::remove_all(folder);

    PostgresCluster one;
    PostgresCluster two;
    if (!one.Start() || !two.Start()) {
        std::printf("PostgreSQL: skipped, %s\n", (one.Error.empty() ? two.Error : one.Error).c_str());
        return whole ? 0 : 1;
    }
    const SetupFigures postgres = Measure("PostgreSQL, one server", one.Uri, 1);
    const SetupFigures pair = Measure("PostgreSQL, two servers on one database", two.Uri, 2);
    whole = whole && postgres.Whole && pair.Whole;
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    std::printf("PostgreSQL against SQLite, submissions a second: %.2f (target at least 0.7), p99 %.2f ms (target at "
                "most 50)\n",
                ratio(postgres.Submissions.PerSecond(), sqlite.Submissions.PerSecond()),
                postgres.Submissions.Percentile(0.99));
    std::printf("two servers against one on PostgreSQL: submissions %.2f, remembered logins %.2f, new logins %.2f "
                "(target at least 1)\n",
                ratio(pair.Submissions.PerSecond(), postgres.Submissions.PerSecond()),
                ratio(pair.KnownLogins.PerSecond(), postgres.KnownLogins.PerSecond()),
                ratio(pair.NewLogins.PerSecond(), postgres.NewLogins.PerSecond()));
    return whole ? 0 : 1;
}
