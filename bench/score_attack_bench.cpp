// The score server under attack, on loopback: a player's client bound to
// 127.0.0.2 logs in and submits runs, one request after another, while an
// attacker bound to 127.0.0.3 runs one of three attacks, each against a
// fresh server on a fresh SQLite database with the default limits:
// - 500 slow connections, each sending its request head a byte a second
//   (once under the default cap of 32 connections an address, once with
//   the cap lifted so that the server holds all 500);
// - a flood of cheap failed logins (made-up names, three-letter passwords)
//   from 16 threads as fast as the server answers;
// - 120 concurrent logins with wrong passwords for the player's own name.
// A phase without an attack comes first. Prints the player's requests with
// the median, 99th percentile and largest latency and how many were not
// answered as they should be; the attacker's answers by status, and its
// yield: answers other than 429 or 503 (for the slow connections, 408 is
// the deadline's answer and counts in the yield too). Every request is
// bounded by socket time-outs and every phase by its length.
#include "bench/load_phases.h"
#include "game/game_names.h"
#include "scores/codec.h"
#include "tests/scratch_folder.h"
#include "tests/score_server_process.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const PLAYER = "127.0.0.2";
const char* const ATTACKER = "127.0.0.3";
constexpr std::chrono::seconds ATTACK_PHASE{12};
// Between two requests of the player: a player does not hammer the server.
constexpr std::chrono::milliseconds PLAYER_PAUSE{10};
constexpr int SLOW_CONNECTIONS = 500;
constexpr int FLOOD_THREADS = 16;
constexpr int GUESSERS = 120;
constexpr double TARGET_P99_MS = 100;

// The attacker's answers by status (0: none, the connection closed or refused).
struct Yield {
    std::mutex Lock;
    std::map<int, int64_t> ByStatus;
    void Count(int status) {
        std::lock_guard<std::mutex> hold(Lock);
        ByStatus[status]++;
    }
    int64_t Useful() {
        int64_t useful = 0;
        for (const auto& [status, count] : ByStatus)
            if (status != 0 && status != 429 && status != 503) useful += count;
        return useful;
    }
    std::string Text() {
        std::string text;
        for (const auto& [status, count] : ByStatus)
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " x " +
                    (status == 0 ? "none" : std::to_string(status));
        return text.empty() ? "none" : text;
    }
};

Scores RunOf(int64_t score) {
    Scores run;
    run.Score = score;
    run.Timestamp = 62000000000;
    return run;
}

// The player's requests until `stop`: a login, then a submission of a new run.
PhaseFigures Play(int port, const std::atomic<bool>& stop) {
    PhaseFigures figures;
    const Clock::time_point start = Clock::now();
    for (int k = 0; !stop; k++) {
        const bool login = k % 2 == 0;
        const std::string path = login ? LoginPathOf("Hazel", "acorn") : SubmissionPathOf("Hazel", "acorn", RunOf(k));
        const Clock::time_point sent = Clock::now();
        const std::string answer = SendToServer(port, ClientRequestBytes(path), PLAYER);
        figures.Latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        figures.Requests++;
        const std::string body = AnswerBody(answer);
        if (AnswerStatus(answer) != 200 || body.rfind(login ? "Password Correct" : "Stored", 0) != 0)
            figures.Failures++;
        std::this_thread::sleep_for(PLAYER_PAUSE);
    }
    figures.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(figures.Latencies.begin(), figures.Latencies.end());
    return figures;
}

// Slow connections: each sends its head a byte a second; one that is
// answered or closed is counted and opened again.
void SlowConnections(int port, const std::atomic<bool>& stop, Yield& yield) {
    const std::string head = ClientRequestBytes(LoginPathOf("Slowpoke", "abcd"));
    struct Slow {
        int Socket = -1;
        size_t Sent = 0;
        std::string Answer;
    };
    std::vector<Slow> slow(SLOW_CONNECTIONS);
    while (!stop) {
        for (Slow& one : slow) {
            if (one.Socket < 0) {
                one = Slow{ConnectToServer(port, ATTACKER, SOCK_NONBLOCK), 0, ""};
                continue;
            }
            char buffer[512];
            ssize_t got = 0;
            while ((got = recv(one.Socket, buffer, sizeof buffer, 0)) > 0)
                one.Answer.append(buffer, static_cast<size_t>(got));
            const bool ended = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            if (!ended && one.Sent < head.size()) {
                if (send(one.Socket, head.data() + one.Sent, 1, MSG_NOSIGNAL) == 1) one.Sent++;
            }
            if (ended) {
                yield.Count(AnswerStatus(one.Answer));
                close(one.Socket);
                one.Socket = -1;
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    for (Slow& one : slow)
        if (one.Socket >= 0) close(one.Socket);
}

// Threads that each send `path(thread, k)` as fast as they are answered.
template <typename Path>
void Flood(int threads, int port, const std::atomic<bool>& stop, Yield& yield, Path path) {
    std::vector<std::thread> attackers;
    for (int t = 0; t < threads; t++)
        attackers.emplace_back([&, t] {
            for (int k = 0; !stop; k++)
                yield.Count(AnswerStatus(SendToServer(port, ClientRequestBytes(path(t, k)), ATTACKER)));
        });
    for (std::thread& attacker : attackers) attacker.join();
}

// One phase: a fresh server, the player registered, then the player's
// requests beside `attack` (none when empty) for the phase's length.
bool Measure(const char* title, const std::function<void(int, const std::atomic<bool>&, Yield&)>& attack,
             const std::vector<std::string>& options = {}) {
    static int phase = 0;
    const std::string database = ScratchFolder::Of("attack" + std::to_string(++phase) + ".db");
    std::vector<std::string> arguments = {"--listen", "127.0.0.1:0", "--db", database};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ScoreServerProcess server = StartScoreServer(SHREW_SCORE_SERVER, arguments);
    if (server.Pid < 0) {
        std::printf("  %s: the server did not start: %s\n", title, server.Output.c_str());
        return false;
    }
    const bool registered =
        AnswerBody(SendToServer(server.Port, ClientRequestBytes(LoginPathOf("Hazel", "acorn")), PLAYER))
            .rfind("Welcome!", 0) == 0;
    std::atomic<bool> stop{false};
    Yield yield;
    std::thread attacker;
    if (attack) attacker = std::thread([&] { attack(server.Port, stop, yield); });
    // The attack takes hold before the player is measured.
    if (attack) std::this_thread::sleep_for(std::chrono::seconds(2));
    std::thread timer([&stop] {
        std::this_thread::sleep_for(ATTACK_PHASE);
        stop = true;
    });
    const PhaseFigures player = Play(server.Port, stop);
    timer.join();
    if (attacker.joinable()) attacker.join();
    const int stopped = StopScoreServer(server);
    Print(title, player);
    const bool kept = registered && player.Failures == 0 && stopped == 0 && player.Percentile(0.99) <= TARGET_P99_MS;
    if (attack)
        std::printf("  %-34s attacker's answers: %s; yield %lld\n", "", yield.Text().c_str(),
                    static_cast<long long>(yield.Useful()));
    if (!kept)
        std::printf(
            "  %-34s MISSED: %d of the player's requests answered wrongly, p99 %.1f ms (at most %.0f asked)%s\n", "",
            player.Failures, player.Percentile(0.99), TARGET_P99_MS, stopped == 0 ? "" : ", unclean stop");
    return kept;
}

}  // namespace

int main() {
    NameGame();
    BuildDefaultKey();
    // The slow connections need a descriptor each.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::printf("Score server under attack: the player on %s (logins and submissions in turn), the attacker on %s\n",
                PLAYER, ATTACKER);
    bool kept = Measure("no attack", nullptr);
    kept = Measure("500 slow connections", SlowConnections) && kept;
    // The same with every slow connection held, to show what each costs.
    kept = Measure("500 slow connections, all held", SlowConnections, {"--connections-per-address", "1000"}) && kept;
    kept = Measure("cheap failed logins, 16 threads",
                   [](int port, const std::atomic<bool>& stop, Yield& yield) {
                       Flood(FLOOD_THREADS, port, stop, yield, [](int t, int k) {
                           return LoginPathOf("ghost" + std::to_string(t) + "x" + std::to_string(k), "abc");
                       });
                   }) &&
           kept;
    kept = Measure("120 concurrent wrong passwords",
                   [](int port, const std::atomic<bool>& stop, Yield& yield) {
                       Flood(GUESSERS, port, stop, yield, [](int t, int k) {
                           return LoginPathOf("Hazel", "guess" + std::to_string(t * 100000 + k));
                       });
                   }) &&
           kept;
    std::printf("  the player's p99 %s at most %.0f ms under every attack, every request answered\n",
                kept ? "stays" : "does NOT stay", TARGET_P99_MS);
    return kept ? 0 : 1;
}
