// Attacks on the score server, one table of cases: each starts the real
// program on SQLite with the limits it needs, attacks it over loopback from
// addresses of its own (127.0.0.2 for the player, 127.0.0.3 and beyond for
// the attackers, bound before connecting) and checks what must hold: the
// player is still answered, the server holds no thread for a slow client
// and spins no core, and a request that never came whole is answered with
// a refusal and never acted on, a flood from one address waits its turn,
// guesses at a password hold back the guesser and never the owner, names
// the game would misread are refused, and the limits' counts stay bounded.
// Counts and waits are bounded; a case is one entry in ATTACKS.
#include "scores/score_record.h"
#include "server/score_logins.h"
#include "server/score_requests.h"
#include "server/score_store.h"
#include "tests/scratch_folder.h"
#include "tests/score_server_process.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <sys/resource.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

const char* const PLAYER_ADDRESS = "127.0.0.2";
const char* const ATTACKER_ADDRESS = "127.0.0.3";

using Clock = std::chrono::steady_clock;

bool SendAll(int socket, const std::string& bytes) {
    return send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// What the server sends until it closes, at most `ms` from now; `closed`
// tells whether it closed (or reset) in that time.
std::string ReadUntilClosed(int socket, int ms, bool* closed = nullptr) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::string answer;
    char buffer[4096];
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{socket, POLLIN, 0};
        if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
        if (got > 0) answer.append(buffer, static_cast<size_t>(got));
        else ended = true;
    }
    if (closed != nullptr) *closed = ended;
    return answer;
}

// Whether the server has sent something or closed: a held, silent
// connection has not.
bool Readable(int socket) {
    pollfd entry{socket, POLLIN, 0};
    return poll(&entry, 1, 0) > 0;
}

void CloseAll(std::vector<int>& sockets) {
    for (const int socket : sockets) close(socket);
    sockets.clear();
}

// A field of /proc/PID/status ("Threads").
int StatusField(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0) return std::atoi(line.c_str() + name.size() + 1);
    return -1;
}

// The processor time the process has used, user and system, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is field 3,
    // utime 14 and stime 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; k++)
        if (k >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string PlayerGet(int port, const std::string& path) {
    return SendToServer(port, ClientRequestBytes(path), PLAYER_ADDRESS);
}

std::string MetricsOf(int port) { return AnswerBody(PlayerGet(port, "/metrics")); }

// A figure of the metrics page by its name and labels, -1 when missing.
int64_t Figure(const std::string& metrics, const std::string& name) {
    const size_t at = metrics.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::atoll(metrics.c_str() + at + name.size() + 2);
}

// The body of the easy table's file, as the game fetches it.
std::string EasyTable(int port) { return AnswerBody(PlayerGet(port, "/pointbox/tables/266/0.txt")); }

Scores RunOf(int64_t score) {
    Scores run;
    run.Score = score;
    run.Name = "Player";
    run.Timestamp = 500;
    return run;
}

// The server under attack, on an SQLite file of the case's own.
struct Target {
    ScoreServerProcess Server;
    std::string Database;

    // Starts it with `options` after the listening address and database;
    // `wrapper` is a program and its arguments that start it.
    void Start(const std::vector<std::string>& options, const std::vector<std::string>& wrapper = {}) {
        std::vector<std::string> arguments(wrapper.begin() + (wrapper.empty() ? 0 : 1), wrapper.end());
        if (!wrapper.empty()) arguments.push_back(SHREW_SCORE_SERVER);
        for (const char* word : {"--listen", "127.0.0.1:0", "--db"}) arguments.push_back(word);
        arguments.push_back(Database);
        arguments.insert(arguments.end(), options.begin(), options.end());
        Server = StartScoreServer(wrapper.empty() ? SHREW_SCORE_SERVER : wrapper[0], arguments);
        ASSERT_GT(Server.Pid, 0) << Server.Output;
    }
    int Port() const { return Server.Port; }
};

// A player logs in and submits a run while 300 connections from one address
// trickle their heads: both answered, the run in the table, the server's
// threads far fewer than the connections; then every slow one gets 408.
void SlowConnectionsWhileAPlayerPlays(Target& target) {
    constexpr int SLOW = 300;
    target.Start({"--connections-per-address", "1000", "--request-wait", "4"});
    if (testing::Test::HasFatalFailure()) return;
    std::vector<int> slow;
    for (int k = 0; k < SLOW; k++) {
        const int socket = ConnectToServer(target.Port(), ATTACKER_ADDRESS);
        ASSERT_GE(socket, 0) << k;
        slow.push_back(socket);
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        const std::string head = "GET /pointbox/tables/266/0.txt HTTP/1.0\nX-Slow: ";
        for (size_t at = 0; trickling; at++) {
            for (const int socket : slow) SendAll(socket, head.substr(std::min(at, head.size() - 1), 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const std::string login =
        SendToServer(target.Port(), ClientRequestBytes(LoginPathOf("Hazel", "acorn")), PLAYER_ADDRESS);
    const std::string stored = SendToServer(
        target.Port(), ClientRequestBytes(SubmissionPathOf("Hazel", "acorn", RunOf(4321))), PLAYER_ADDRESS);
    const std::string table = EasyTable(target.Port());
    const int threads = StatusField(target.Server.Pid, "Threads");
    const std::string metrics = MetricsOf(target.Port());
    trickling = false;
    trickle.join();
    EXPECT_EQ(AnswerStatus(login), 200) << login;
    EXPECT_EQ(AnswerBody(login).substr(0, 8), "Welcome!");
    EXPECT_EQ(AnswerStatus(stored), 200) << stored;
    EXPECT_EQ(AnswerBody(stored), "Stored\n");
    EXPECT_EQ(table.substr(0, 11), "4321|Hazel|");
    EXPECT_GT(threads, 0);
    EXPECT_LT(threads, SLOW / 4) << "threads while " << SLOW << " connections are open";
    EXPECT_GT(Figure(metrics, "shrew_front_connections"), SLOW) << "the slow ones and the player's";

    int timedOut = 0;
    for (const int socket : slow) timedOut += AnswerStatus(ReadUntilClosed(socket, 10000)) == 408 ? 1 : 0;
    CloseAll(slow);
    EXPECT_EQ(timedOut, SLOW);
    EXPECT_EQ(Figure(MetricsOf(target.Port()), "shrew_front_timed_out_total"), SLOW);
}

// Connections are opened in order and the server takes them in order, so
// once `last` has its answer every earlier one was held or refused.
void ExpectHeld(const std::vector<int>& sockets, const char* what) {
    int answered = 0;
    for (const int socket : sockets) answered += Readable(socket) ? 1 : 0;
    EXPECT_EQ(answered, 0) << what << ": none refused or closed";
}

// The 33rd connection from one address is refused with 503 at once while
// another address is served; a trusted proxy's connections are not capped.
void OneAddressIsCapped(Target& target) {
    target.Start({"--trust-proxy", "::ffff:127.0.0.4", "--trust-proxy", "::1", "--first-byte-wait", "60"});
    if (testing::Test::HasFatalFailure()) return;
    std::vector<int> proxy, attacker;
    for (int k = 0; k < 40; k++) proxy.push_back(ConnectToServer(target.Port(), "127.0.0.4"));
    for (int k = 0; k < 32; k++) attacker.push_back(ConnectToServer(target.Port(), ATTACKER_ADDRESS));
    const int over = ConnectToServer(target.Port(), ATTACKER_ADDRESS);
    bool closed = false;
    const std::string refused = ReadUntilClosed(over, 10000, &closed);
    close(over);
    EXPECT_EQ(AnswerStatus(refused), 503) << refused;
    EXPECT_NE(refused.find("\r\nRetry-After: "), std::string::npos) << refused;
    EXPECT_TRUE(closed);
    ExpectHeld(proxy, "the proxy's 40");
    ExpectHeld(attacker, "the attacker's first 32");
    EXPECT_EQ(AnswerBody(PlayerGet(target.Port(), "/livez")), "live\n") << "another address";
    // The proxy's last connection is still served.
    ASSERT_TRUE(SendAll(proxy.back(), ClientRequestBytes("/livez")));
    EXPECT_EQ(AnswerBody(ReadUntilClosed(proxy.back(), 10000)), "live\n");
    const std::string metrics = MetricsOf(target.Port());
    EXPECT_EQ(Figure(metrics, "shrew_front_refused_total{cap=\"address\"}"), 1) << metrics;
    EXPECT_EQ(Figure(metrics, "shrew_front_refused_total{cap=\"total\"}"), 0) << metrics;
    CloseAll(proxy);
    CloseAll(attacker);
}

// One connection over --max-connections is refused with 503, whatever its
// address; once the others close, requests are answered again.
void TheCapInAll(Target& target) {
    target.Start({"--max-connections", "10", "--first-byte-wait", "60"});
    if (testing::Test::HasFatalFailure()) return;
    std::vector<int> held;
    for (int k = 0; k < 10; k++)
        held.push_back(ConnectToServer(target.Port(), k % 2 == 0 ? ATTACKER_ADDRESS : "127.0.0.4"));
    const std::string refused = PlayerGet(target.Port(), "/livez");
    EXPECT_EQ(AnswerStatus(refused), 503) << refused;
    ExpectHeld(held, "the first 10");
    CloseAll(held);
    // The closes reach the server a moment later; until then it refuses.
    std::string answer;
    int refusedAgain = 0;
    for (int k = 0; k < 50 && AnswerStatus(answer) != 200; k++) {
        if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        answer = PlayerGet(target.Port(), "/livez");
        refusedAgain += AnswerStatus(answer) == 503 ? 1 : 0;
    }
    EXPECT_EQ(AnswerBody(answer), "live\n");
    EXPECT_EQ(Figure(MetricsOf(target.Port()), "shrew_front_refused_total{cap=\"total\"}"), 1 + refusedAgain);
}

// With fewer descriptors than connections the server holds what its limit
// allows and refuses the rest. The front keeps its connections under the
// limit, so the test lowers the limit under the running server to make
// accepting fail for want of descriptors: the server must not spin on the
// connections waiting, and answers again once descriptors are free.
void RunningOutOfDescriptors(Target& target) {
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "util-linux's prlimit is needed to start the server";
    target.Start({"--max-connections", "1000", "--connections-per-address", "1000", "--first-byte-wait", "60",
                  "--request-wait", "60"},
                 {"/usr/bin/prlimit", "--nofile=64:64", "--"});
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_NE(target.Server.Output.find("the descriptor limit of 64 holds 32 connections"), std::string::npos)
        << target.Server.Output;
    std::vector<int> idle;
    for (int k = 0; k < 100; k++) idle.push_back(ConnectToServer(target.Port(), ATTACKER_ADDRESS));
    // Taken in order: once the last has its answer, every one before it was
    // held or refused.
    int refused = AnswerStatus(ReadUntilClosed(idle.back(), 10000)) == 503 ? 1 : 0;
    for (size_t k = 0; k + 1 < idle.size(); k++)
        if (Readable(idle[k])) refused += AnswerStatus(ReadUntilClosed(idle[k], 1000)) == 503 ? 1 : 0;
    // Accepting now fails: the connections below wait in the listening queue.
    rlimit lowered{16, 64};
    ASSERT_EQ(prlimit(target.Server.Pid, RLIMIT_NOFILE, &lowered, nullptr), 0) << std::strerror(errno);
    for (int k = 0; k < 50; k++) idle.push_back(ConnectToServer(target.Port(), ATTACKER_ADDRESS));
    const double before = CpuSeconds(target.Server.Pid);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double used = CpuSeconds(target.Server.Pid) - before;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(used, wall / 4) << "processor seconds used over " << wall << " s with accepting failing";

    rlimit restored{64, 64};
    ASSERT_EQ(prlimit(target.Server.Pid, RLIMIT_NOFILE, &restored, nullptr), 0) << std::strerror(errno);
    CloseAll(idle);
    std::string answer;
    for (int k = 0; k < 50 && AnswerStatus(answer) != 200; k++) {
        if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        answer = PlayerGet(target.Port(), "/livez");
    }
    EXPECT_EQ(AnswerBody(answer), "live\n");
    EXPECT_EQ(refused, 100 - 32) << "held as many as the descriptors allow";
}

// The head of a submission carrying `more` header lines.
std::string SubmissionHead(int64_t score, const std::string& more) {
    const std::string path = SubmissionPathOf("Hazel", "acorn", RunOf(score));
    return "GET /" + path + " HTTP/1.0\nHost: 127.0.0.1\n" + more + "\n";
}

// A submission whose body falls short of its Content-Length is refused,
// 400 when the client half-closes and 408 when it holds on, and stores
// nothing; a body too long or in a transfer coding the front does not
// read is refused at once; the whole request is answered and stored.
void BodiesCutShort(Target& target) {
    target.Start({"--request-wait", "1"});
    if (testing::Test::HasFatalFailure()) return;
    const int halfClosed = ConnectToServer(target.Port(), PLAYER_ADDRESS);
    ASSERT_TRUE(SendAll(halfClosed, SubmissionHead(11, "Content-Length: 100\n") + std::string(10, 'x')));
    shutdown(halfClosed, SHUT_WR);
    const std::string cut = ReadUntilClosed(halfClosed, 10000);
    close(halfClosed);
    EXPECT_EQ(AnswerStatus(cut), 400) << cut;

    const int holding = ConnectToServer(target.Port(), PLAYER_ADDRESS);
    ASSERT_TRUE(SendAll(holding, SubmissionHead(12, "Content-Length: 100\n") + std::string(10, 'x')));
    const std::string late = ReadUntilClosed(holding, 10000);
    close(holding);
    EXPECT_EQ(AnswerStatus(late), 408) << late;

    const struct {
        const char* header;
        int status;
    } refusals[] = {
        {"Content-Length: 70000\n", 413},
        {"Transfer-Encoding: chunked\n", 501},
        {"Content-Length: 1x\n", 400},
        {"Content-Length: 5\nContent-Length: 6\n", 400},
    };
    for (const auto& refusal : refusals) {
        const std::string answer = SendToServer(target.Port(), SubmissionHead(13, refusal.header), PLAYER_ADDRESS);
        EXPECT_EQ(AnswerStatus(answer), refusal.status) << refusal.header << answer;
    }
    EXPECT_NE(EasyTable(target.Port()).find("<HEAD>"), std::string::npos) << "no run stored";
    const std::string metrics = MetricsOf(target.Port());
    EXPECT_EQ(Figure(metrics, "shrew_front_cut_short_total"), 1) << metrics;
    EXPECT_EQ(Figure(metrics, "shrew_front_timed_out_total"), 1) << metrics;

    const std::string whole = SendToServer(
        target.Port(), SubmissionHead(14, "Content-Length: 100\n") + std::string(100, 'x'), PLAYER_ADDRESS);
    EXPECT_EQ(AnswerBody(whole), "Stored\n") << whole;
    EXPECT_EQ(EasyTable(target.Port()).substr(0, 9), "14|Hazel|");
}

// A head not whole by the deadline gets 408; a connection that sends
// nothing is closed after the first byte's wait, with no answer.
void SlowAndSilentHeads(Target& target) {
    target.Start({"--first-byte-wait", "1", "--request-wait", "2"});
    if (testing::Test::HasFatalFailure()) return;
    const int slow = ConnectToServer(target.Port(), ATTACKER_ADDRESS);
    const int silent = ConnectToServer(target.Port(), ATTACKER_ADDRESS);
    ASSERT_TRUE(SendAll(slow, "GET /livez HTTP/1.0\nHost: 127.0.0.1\n"));
    bool closed = false;
    const std::string nothing = ReadUntilClosed(silent, 10000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(nothing, "");
    const std::string late = ReadUntilClosed(slow, 10000);
    EXPECT_EQ(AnswerStatus(late), 408) << late;
    close(slow);
    close(silent);
    EXPECT_EQ(AnswerBody(PlayerGet(target.Port(), "/livez")), "live\n");
}

// 60 new logins from one address at once, each waiting for the password
// hashing, fill every worker and queue behind them; a request from another
// address is answered at its turn, not after the flood. The same through a
// trusted proxy, where the turns go by the clients it names.
void AFloodWaitsItsTurn(Target& target) {
    constexpr int FLOOD = 60;
    const char* const PROXY = "127.0.0.4";
    target.Start({"--connections-per-address", "1000", "--registrations-per-hour", "1000", "--trust-proxy", PROXY});
    if (testing::Test::HasFatalFailure()) return;
    const struct {
        const char* floodFrom;
        const char* otherFrom;
        std::string floodHeader;
        std::string otherHeader;
    } passes[] = {{ATTACKER_ADDRESS, PLAYER_ADDRESS, "", ""},
                  {PROXY, PROXY, "X-Forwarded-For: 10.0.0.1\n", "X-Forwarded-For: 10.0.0.2\n"}};
    for (const auto& pass : passes) {
        const std::string tag = pass.floodHeader.empty() ? "direct" : "through the proxy";
        std::vector<int> flood;
        for (int k = 0; k < FLOOD; k++) {
            std::string bytes = ClientRequestBytes(LoginPathOf("Flood" + std::to_string(k) + pass.floodFrom, "acorn"));
            flood.push_back(ConnectToServer(target.Port(), pass.floodFrom));
            ASSERT_TRUE(SendAll(flood.back(), bytes.insert(bytes.find('\n') + 1, pass.floodHeader)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Answers in the order they end: each reader takes the next place.
        std::atomic<int> place{0};
        std::vector<std::string> answers(FLOOD);
        std::vector<std::thread> readers;
        for (int k = 0; k < FLOOD; k++) {
            readers.emplace_back([&, k] {
                answers[k] = ReadUntilClosed(flood[k], 60000);
                place++;
            });
        }
        std::string bytes = ClientRequestBytes("/livez");
        const std::string other =
            SendToServer(target.Port(), bytes.insert(bytes.find('\n') + 1, pass.otherHeader), pass.otherFrom);
        const int otherPlace = place;
        for (std::thread& reader : readers) reader.join();
        CloseAll(flood);
        EXPECT_EQ(AnswerBody(other), "live\n") << tag;
        int welcomed = 0;
        for (const std::string& answer : answers) welcomed += AnswerBody(answer).rfind("Welcome!", 0) == 0 ? 1 : 0;
        EXPECT_EQ(welcomed, FLOOD) << tag;
        EXPECT_LT(otherPlace, FLOOD / 4) << "flood answers ended before the other client's, " << tag;
    }
}

// Helpers of the login cases: a login or submission's answer from an address.
std::string LoginFrom(const Target& target, const char* from, const std::string& name, const std::string& password,
                      const std::string& headers = "") {
    std::string bytes = ClientRequestBytes(LoginPathOf(name, password));
    bytes.insert(bytes.find('\n') + 1, headers);
    return SendToServer(target.Port(), bytes, from);
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Guesses at a player's password from one address hold back that address,
// for that name; the owner, elsewhere, logs in and submits as always, and a
// name the attacker tried cheaply can still be registered by someone else.
// Past the name's ceiling an address that guessed it waits, the owner's not.
void GuessesNeverLockOutTheOwner(Target& target) {
    target.Start({});
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(AnswerBody(LoginFrom(target, PLAYER_ADDRESS, "Hazel", "acorn")).substr(0, 8), "Welcome!");
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(AnswerStatus(LoginFrom(target, ATTACKER_ADDRESS, "Hazel", "guess" + std::to_string(k))), 403);
    const std::string refused = LoginFrom(target, ATTACKER_ADDRESS, "Hazel", "acorn");
    EXPECT_EQ(AnswerStatus(refused), 429) << "even the right password, from the guessing address";
    EXPECT_NE(refused.find("Retry-After: "), std::string::npos);
    EXPECT_EQ(AnswerBody(LoginFrom(target, PLAYER_ADDRESS, "Hazel", "acorn")).substr(0, 16), "Password Correct");
    const std::string stored =
        SendToServer(target.Port(), ClientRequestBytes(SubmissionPathOf("Hazel", "acorn", RunOf(700))), PLAYER_ADDRESS);
    EXPECT_EQ(AnswerBody(stored), "Stored\n");

    for (int k = 0; k < 5; k++) EXPECT_EQ(AnswerStatus(LoginFrom(target, ATTACKER_ADDRESS, "Newcomer", "abc")), 403);
    EXPECT_EQ(AnswerBody(LoginFrom(target, PLAYER_ADDRESS, "Newcomer", "abcd")).substr(0, 8), "Welcome!")
        << "cheap failures on a free name keep no one from registering it";

    ASSERT_EQ(OpenScoreStore(target.Database), "");
    const int64_t bucket = NowMs() / LOGIN_FAILURE_BUCKET_MS;
    const int64_t expires = (bucket + LOGIN_FAILURE_BUCKETS) * LOGIN_FAILURE_BUCKET_MS;
    for (int k = 0; k < LOGIN_FAILURES_PER_NAME; k++)
        ASSERT_EQ(AddLimitHits({"name|Hazel"}, bucket, expires, 1), STORE_DONE);
    ASSERT_EQ(AddLimitHits({"pair|127.0.0.4|Hazel"}, bucket, expires, 1), STORE_DONE);
    CloseScoreStore();
    EXPECT_EQ(AnswerStatus(LoginFrom(target, "127.0.0.4", "Hazel", "acorn")), 429);
    EXPECT_EQ(AnswerBody(LoginFrom(target, PLAYER_ADDRESS, "Hazel", "acorn")).substr(0, 16), "Password Correct");
}

// 120 wrong passwords at once from one address: at most five are hashed
// (each attempt is counted before its hash), the rest are refused at once,
// and the player is answered meanwhile.
void ABurstOfGuessesIsCountedBeforeItIsHashed(Target& target) {
    // Every guess reaches the check: no cap on the attacker's connections.
    target.Start({"--connections-per-address", "1000"});
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(AnswerBody(LoginFrom(target, PLAYER_ADDRESS, "Hazel", "acorn")).substr(0, 8), "Welcome!");
    std::vector<int> statuses(120);
    std::vector<std::thread> guessers;
    for (size_t k = 0; k < statuses.size(); k++)
        guessers.emplace_back([&, k] {
            statuses[k] = AnswerStatus(LoginFrom(target, ATTACKER_ADDRESS, "Hazel", "guess" + std::to_string(k)));
        });
    EXPECT_EQ(AnswerBody(LoginFrom(target, PLAYER_ADDRESS, "Hazel", "acorn")).substr(0, 16), "Password Correct");
    for (std::thread& guesser : guessers) guesser.join();
    int hashed = 0;
    for (const int status : statuses) {
        EXPECT_TRUE(status == 403 || status == 429) << status;
        hashed += status == 403 ? 1 : 0;
    }
    EXPECT_LE(hashed, LOGIN_FAILURES_PER_PAIR);
}

// A new name the game would show otherwise, or read as no table at all, is
// refused at registration; a name stored before the rule keeps working.
void NamesTheGameWouldMisread(Target& target) {
    target.Start({"--registrations-per-hour", "100"});
    if (testing::Test::HasFatalFailure()) return;
    for (const std::string name : {"<head>", "<HEAD>x", "honest ", " honest", "a>b!", "ab", "semi;colon", "x/y"}) {
        const std::string answer = AnswerBody(LoginFrom(target, PLAYER_ADDRESS, name, "abcd"));
        EXPECT_EQ(answer.rfind("WRONG PASSWORD: this name cannot be registered: ", 0), 0u) << name << ": " << answer;
    }
    EXPECT_EQ(AnswerBody(LoginFrom(target, PLAYER_ADDRESS, "honest", "abcd")).substr(0, 8), "Welcome!");
    EXPECT_EQ(AnswerBody(LoginFrom(target, PLAYER_ADDRESS, "Zo\xEB Q.", "abcd")).substr(0, 8), "Welcome!")
        << "Latin-1 letters and inner spaces are the game's own";

    ASSERT_GE(sodium_init(), 0);
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    ASSERT_EQ(crypto_pwhash_str(hash.data(), "abcd", 4, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    ASSERT_EQ(OpenScoreStore(target.Database), "");
    ASSERT_EQ(AddPlayer("<old>", hash.data(), 1), STORE_DONE);
    CloseScoreStore();
    EXPECT_EQ(AnswerBody(LoginFrom(target, PLAYER_ADDRESS, "<old>", "abcd")).substr(0, 16), "Password Correct");
}

// Registrations are counted per client address: the connection's, or the
// one a trusted proxy names in X-Forwarded-For. The header of a connection
// from anywhere else is ignored.
void RegistrationsPerAddressBehindATrustedProxy(Target& target) {
    target.Start({"--registrations-per-hour", "2", "--trust-proxy", PLAYER_ADDRESS});
    if (testing::Test::HasFatalFailure()) return;
    auto registerAs = [&](const std::string& name, const char* from, const std::string& forwarded) {
        return LoginFrom(target, from, name, "abcd", forwarded.empty() ? "" : "X-Forwarded-For: " + forwarded + "\n");
    };
    // Untrusted: each forged header is ignored, the address is counted.
    EXPECT_EQ(AnswerStatus(registerAs("Forger1", ATTACKER_ADDRESS, "10.0.0.1")), 200);
    EXPECT_EQ(AnswerStatus(registerAs("Forger2", ATTACKER_ADDRESS, "10.0.0.2")), 200);
    const std::string refused = registerAs("Forger3", ATTACKER_ADDRESS, "10.0.0.3");
    EXPECT_EQ(AnswerStatus(refused), 429);
    EXPECT_NE(AnswerBody(refused).find("too many new names from this address"), std::string::npos) << refused;
    // Through the proxy: each client its own count; in a chain the
    // rightmost address the proxy did not add itself is the client.
    EXPECT_EQ(AnswerStatus(registerAs("Proxied1", PLAYER_ADDRESS, "10.0.0.1")), 200);
    EXPECT_EQ(AnswerStatus(registerAs("Proxied2", PLAYER_ADDRESS, "10.0.0.9, 10.0.0.1")), 200);
    EXPECT_EQ(AnswerStatus(registerAs("Proxied3", PLAYER_ADDRESS, "10.0.0.1")), 429);
    EXPECT_EQ(AnswerStatus(registerAs("Proxied4", PLAYER_ADDRESS, "10.0.0.5")), 200);
    EXPECT_EQ(AnswerStatus(registerAs("Proxied5", PLAYER_ADDRESS, "10.0.0.1, 127.0.0.2")), 429)
        << "the proxy's own hop is skipped";
}

// 100,000 cheap failures (made-up names, short passwords), half from one
// address and half from a thousand, checked against the store itself: the
// counts it keeps stay a few buckets an address, each check reads a handful
// of rows, and another client is answered as always.
void ACheapFloodKeepsTheCountsBounded(Target& target) {
    ASSERT_GE(sodium_init(), 0);
    StartLogins();
    ASSERT_EQ(OpenScoreStore(target.Database), "");
    const int64_t nowMs = NowMs();
    int wrong = 0;
    int limited = 0;
    for (int k = 0; k < 100000; k++) {
        const std::string address =
            k < 50000 ? ATTACKER_ADDRESS : "10.0." + std::to_string(k % 1000 / 250) + "." + std::to_string(k % 250);
        const LoginResult result = CheckLogin({"ghost" + std::to_string(k), "abc"}, address, nowMs + k / 100).Result;
        wrong += result == LOGIN_WRONG ? 1 : 0;
        limited += result == LOGIN_ADDRESS_LIMITED ? 1 : 0;
    }
    EXPECT_EQ(wrong + limited, 100000);
    EXPECT_LE(wrong, 1001 * LOGIN_FAILURES_PER_ADDRESS) << "each address fails a few times, then waits";
    int64_t buckets = 0;
    ASSERT_EQ(CountLimitBuckets(buckets), STORE_DONE);
    EXPECT_LE(buckets, 1001 * LOGIN_FAILURE_BUCKETS) << "a few buckets an address, however many failures";
    EXPECT_EQ(CheckLogin({"Hazel", "acorn"}, PLAYER_ADDRESS, nowMs + 1000).Result, LOGIN_REGISTERED);
    EXPECT_EQ(CheckLogin({"Hazel", "acorn"}, PLAYER_ADDRESS, nowMs + 1000).Result, LOGIN_KNOWN);
    CloseScoreStore();
}

struct Attack {
    const char* Name;
    void (*Run)(Target&);
};

void PrintTo(const Attack& attack, std::ostream* out) { *out << attack.Name; }

const Attack ATTACKS[] = {
    {"SlowConnectionsWhileAPlayerPlays", SlowConnectionsWhileAPlayerPlays},
    {"OneAddressIsCapped", OneAddressIsCapped},
    {"TheCapInAll", TheCapInAll},
    {"RunningOutOfDescriptors", RunningOutOfDescriptors},
    {"BodiesCutShort", BodiesCutShort},
    {"SlowAndSilentHeads", SlowAndSilentHeads},
    {"AFloodWaitsItsTurn", AFloodWaitsItsTurn},
    {"GuessesNeverLockOutTheOwner", GuessesNeverLockOutTheOwner},
    {"ABurstOfGuessesIsCountedBeforeItIsHashed", ABurstOfGuessesIsCountedBeforeItIsHashed},
    {"NamesTheGameWouldMisread", NamesTheGameWouldMisread},
    {"RegistrationsPerAddressBehindATrustedProxy", RegistrationsPerAddressBehindATrustedProxy},
    {"ACheapFloodKeepsTheCountsBounded", ACheapFloodKeepsTheCountsBounded},
};

class ScoreServerAttack : public testing::TestWithParam<Attack> {
protected:
    void SetUp() override {
        // Hundreds of sockets at once.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        // A folder of the case's own, made anew for each run of it.
        const std::string folder = ScratchFolder::Of(std::string("attack-") + GetParam().Name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        target_.Database = folder + "/scores.db";
    }
    void TearDown() override {
        if (target_.Server.Pid >= 0) {
            EXPECT_EQ(StopScoreServer(target_.Server), 0) << "SIGTERM ends it with status 0";
        }
    }

    Target target_;
};

TEST_P(ScoreServerAttack, Holds) { GetParam().Run(target_); }

INSTANTIATE_TEST_SUITE_P(Attacks, ScoreServerAttack, testing::ValuesIn(ATTACKS),
                         [](const testing::TestParamInfo<Attack>& attack) { return std::string(attack.param.Name); });

// The client's address behind proxies, case by case.
TEST(ForwardedClient, IsTheRightmostHopNoTrustedProxyAdded) {
    const std::vector<std::string> trusted = {"127.0.0.2", "10.1.1.1"};
    const struct {
        const char* peer;
        const char* forwarded;
        const char* client;
    } cases[] = {
        {"127.0.0.3", "10.0.0.1", "127.0.0.3"},           // not a proxy: the header is ignored
        {"127.0.0.2", "", "127.0.0.2"},                   // a proxy that names no one
        {"127.0.0.2", "10.0.0.1", "10.0.0.1"},
        {"127.0.0.2", "6.6.6.6, 10.0.0.1", "10.0.0.1"},   // what the client wrote itself counts for nothing
        {"127.0.0.2", "10.0.0.1, 10.1.1.1", "10.0.0.1"},  // through two proxies
        {"127.0.0.2", "10.1.1.1", "10.1.1.1"},            // proxies all the way: the first
        {"127.0.0.2", "10.0.0.1, junk", "127.0.0.2"},     // a hop that is no address: the last good one
        {"::ffff:127.0.0.2", " 2001:db8::1 ", "2001:db8::1"},
        {"::ffff:127.0.0.3", "", "127.0.0.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ForwardedClient(c.peer, c.forwarded, trusted), c.client) << c.peer << " / " << c.forwarded;
}

}  // namespace
