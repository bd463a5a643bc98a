// The score server as an operator runs it: two servers on one PostgreSQL
// (a race to register one name, one login limit, one run through both, a
// kill -9 under load), a database outage and the recovery, nginx in front of
// two servers passing the game client's exact bytes, the copy and backup
// commands, and the service unit with its readiness notification. Requests
// go in the client's bytes over raw sockets to loopback only.
#include "server/score_store.h"
#include "tests/postgres_cluster.h"
#include "tests/scratch_folder.h"
#include "tests/score_server_process.h"

#include <gtest/gtest.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

Scores RunOf(int64_t score) {
    Scores run;
    run.Score = score;
    run.Name = "Player";
    run.Timestamp = 500;
    return run;
}

std::string Send(int port, const std::string& path) { return SendToServer(port, ClientRequestBytes(path)); }

int StoredRunCount(const std::string& database) {
    std::vector<StoredRun> runs;
    EXPECT_EQ(OpenScoreStore(database), "");
    EXPECT_EQ(AllRuns(runs), STORE_DONE);
    CloseScoreStore();
    return static_cast<int>(runs.size());
}

// A PostgreSQL for the test, or a skip with the reason.
class FleetTest : public testing::Test {
protected:
    void SetUp() override {
        if (!cluster_.Start()) GTEST_SKIP() << cluster_.Error;
    }
    void TearDown() override {
        for (ScoreServerProcess& server : servers_) {
            if (server.Pid >= 0) {
                EXPECT_EQ(StopScoreServer(server), 0);
            }
        }
    }
    // Starts a server on `database` and answers its port (0 when it failed).
    int Serve(const std::string& database, const std::string& registrationsPerHour = "1000") {
        servers_.push_back(StartScoreServer(SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db", database,
                                                                 "--registrations-per-hour", registrationsPerHour}));
        EXPECT_GT(servers_.back().Pid, 0) << servers_.back().Output;
        return servers_.back().Port;
    }

    PostgresCluster cluster_;
    std::vector<ScoreServerProcess> servers_;
};

TEST_F(FleetTest, TwoServersRegisterANameOnceAndCountItsFailuresTogether) {
    const int ports[2] = {Serve(cluster_.Uri), Serve(cluster_.Uri)};
    // Five players race for one name, each with a password of its own,
    // through both servers at once: one registers it, the others are wrong.
    constexpr int RACERS = 5;
    std::vector<std::string> answers(RACERS);
    std::atomic<int> ready{0};
    std::vector<std::thread> racers;
    for (int k = 0; k < RACERS; k++) {
        racers.emplace_back([&, k] {
            const std::string request = ClientRequestBytes(LoginPathOf("Racer", "secret" + std::to_string(k)));
            ready++;
            while (ready < RACERS) std::this_thread::yield();
            answers[k] = SendToServer(ports[k % 2], request);
        });
    }
    for (std::thread& racer : racers) racer.join();
    int winner = -1;
    for (int k = 0; k < RACERS; k++) {
        if (AnswerBody(answers[k]).rfind("Welcome!", 0) == 0) {
            EXPECT_EQ(winner, -1) << "a second registration: " << answers[k];
            winner = k;
        } else {
            EXPECT_EQ(AnswerStatus(answers[k]), 403) << answers[k];
        }
    }
    ASSERT_NE(winner, -1);
    const std::string password = "secret" + std::to_string(winner);
    for (const int port : ports)
        EXPECT_EQ(AnswerBody(Send(port, LoginPathOf("Racer", password))).substr(0, 16), "Password Correct");

    // Five failures split over the two servers reach the one limit.
    for (int k = 0; k < 5; k++) EXPECT_EQ(AnswerStatus(Send(ports[k % 2], LoginPathOf("Racer", "guess"))), 403);
    for (const int port : ports) {
        const std::string limited = Send(port, LoginPathOf("Racer", password));
        EXPECT_EQ(AnswerStatus(limited), 429) << "even the right password waits, on either server";
        EXPECT_EQ(AnswerStatus(Send(port, SubmissionPathOf("Racer", password, RunOf(5)))), 429)
            << "and the remembered password does not pass either";
    }
}

// An address that registered as many names as one may in an hour, counted
// in the database, registers no more through either server; its known
// players still log in.
TEST_F(FleetTest, RegistrationsPerAddressAreCountedAcrossServers) {
    const int ports[2] = {Serve(cluster_.Uri, "2"), Serve(cluster_.Uri, "2")};
    EXPECT_EQ(AnswerBody(Send(ports[0], LoginPathOf("Hazel", "acorn"))).substr(0, 8), "Welcome!");
    EXPECT_EQ(AnswerBody(Send(ports[1], LoginPathOf("Bramble", "acorn"))).substr(0, 8), "Welcome!");
    for (const int port : ports) {
        const std::string refused = Send(port, LoginPathOf("Newcomer" + std::to_string(port), "abcd"));
        EXPECT_EQ(AnswerStatus(refused), 429) << refused;
        EXPECT_NE(AnswerBody(refused).find("too many new names from this address"), std::string::npos) << refused;
        EXPECT_EQ(AnswerBody(Send(port, LoginPathOf("Hazel", "acorn"))).substr(0, 16), "Password Correct");
    }
}

TEST_F(FleetTest, TheSameRunThroughTwoServersIsStoredOnce) {
    const int first = Serve(cluster_.Uri);
    const int second = Serve(cluster_.Uri);
    EXPECT_EQ(AnswerBody(Send(first, SubmissionPathOf("Hazel", "acorn", RunOf(900)))), "Stored\n");
    EXPECT_EQ(AnswerBody(Send(second, SubmissionPathOf("Hazel", "acorn", RunOf(900)))), "Stored already\n");
    EXPECT_EQ(AnswerBody(Send(second, "/pointbox/tables/266/0.txt")).substr(0, 10), "900|Hazel|");
    EXPECT_EQ(StoredRunCount(cluster_.Uri), 1);
}

// Four threads submit through two servers while one is killed: every run
// either acknowledged is stored, and the other server goes on serving.
TEST_F(FleetTest, AKillOfOneServerUnderLoadLosesNoAcknowledgedRun) {
    const int ports[2] = {Serve(cluster_.Uri), Serve(cluster_.Uri)};
    constexpr int THREADS = 4;
    constexpr int RUNS_EACH = 300;
    std::atomic<int> count{0};
    std::vector<std::vector<int64_t>> acknowledged(THREADS);
    std::vector<std::thread> submitters;
    for (int t = 0; t < THREADS; t++) {
        submitters.emplace_back([&, t] {
            for (int score = t * RUNS_EACH + 1; score <= (t + 1) * RUNS_EACH; score++) {
                const std::string answer = Send(ports[score % 2], SubmissionPathOf("Hazel", "acorn", RunOf(score)));
                if (AnswerBody(answer) != "Stored\n") continue;
                acknowledged[t].push_back(score);
                count++;
            }
        });
    }
    for (int k = 0; k < 2000 && count < 60; k++) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(StopScoreServer(servers_[0], SIGKILL), -1);
    for (std::thread& submitter : submitters) submitter.join();

    std::vector<StoredRun> runs;
    ASSERT_EQ(OpenScoreStore(cluster_.Uri), "");
    EXPECT_EQ(AllRuns(runs), STORE_DONE);
    CloseScoreStore();
    std::set<int64_t> stored;
    for (const StoredRun& run : runs) stored.insert(run.Run.Score);
    size_t total = 0;
    for (const std::vector<int64_t>& some : acknowledged) {
        total += some.size();
        for (const int64_t score : some) EXPECT_TRUE(stored.count(score)) << "run " << score << " was acknowledged";
    }
    EXPECT_GE(total, static_cast<size_t>(THREADS * RUNS_EACH / 2)) << "the second server took its half to the end";
}

// The database stops under a running server: logins and submissions answer
// 503 (a remembered password included), /readyz 503, /livez still 200; once
// the database is back the server finds it by itself.
TEST_F(FleetTest, AnOutageAnswersUnavailableAndTheServerRecoversByItself) {
    const int port = Serve(cluster_.Uri);
    EXPECT_EQ(AnswerBody(Send(port, LoginPathOf("Hazel", "acorn"))).substr(0, 8), "Welcome!");
    EXPECT_EQ(AnswerBody(Send(port, SubmissionPathOf("Hazel", "acorn", RunOf(1)))), "Stored\n");
    ASSERT_TRUE(cluster_.Halt());

    for (const std::string& path : {LoginPathOf("Hazel", "acorn"), SubmissionPathOf("Hazel", "acorn", RunOf(2)),
                                    LoginPathOf("Bramble", "abcd"), std::string("/readyz")})
        EXPECT_EQ(AnswerStatus(Send(port, path)), 503) << path;
    EXPECT_EQ(AnswerStatus(Send(port, "/livez")), 200);

    ASSERT_TRUE(cluster_.Resume());
    // Bounded: the server reconnects on its next request.
    int ready = 0;
    for (int k = 0; k < 100 && ready != 200; k++) {
        ready = AnswerStatus(Send(port, "/readyz"));
        if (ready != 200) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(ready, 200);
    EXPECT_EQ(AnswerBody(Send(port, SubmissionPathOf("Hazel", "acorn", RunOf(2)))), "Stored\n");
    const std::string page = AnswerBody(Send(port, "/metrics"));
    EXPECT_EQ(page.find("shrew_database_errors_total 0\n"), std::string::npos) << page;
}

// A port on 127.0.0.1 that was free a moment ago, for a program that
// cannot take port 0.
int FreePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(socket);
    return port;
}

// The count of one line of a server's metrics, -1 when it has none.
int64_t MetricOf(int port, const std::string& name) {
    const std::string page = AnswerBody(Send(port, "/metrics"));
    const size_t at = page.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::atoll(page.c_str() + at + name.size() + 2);
}

// nginx from Debian in front of two servers, started by the project's
// script: the game client's exact bytes (bare LF line ends, a CR LF after the
// blank line, "//pointbox") pass through it both ways, and the requests
// spread over both servers.
TEST_F(FleetTest, NginxInFrontOfTwoServersPassesTheClientsBytes) {
    if (std::system("command -v nginx >/dev/null 2>&1 || test -x /usr/sbin/nginx") != 0)
        GTEST_SKIP() << "nginx is not installed here";
    const int servers[2] = {Serve(cluster_.Uri), Serve(cluster_.Uri)};
    const int port = FreePort();
    pid_t nginx = -1;
    const int output = SpawnWithOutput("/bin/bash",
                                       {std::string(SHREW_TEST_DIR) + "/../scripts/nginx-front.sh",
                                        ScratchFolder::Of("nginx"), std::to_string(port),
                                        "127.0.0.1:" + std::to_string(servers[0]),
                                        "127.0.0.1:" + std::to_string(servers[1])},
                                       nginx);
    ASSERT_GE(output, 0);
    int live = 0;
    for (int k = 0; k < 100 && live != 200; k++) {
        live = AnswerStatus(Send(port, "/livez"));
        if (live != 200) std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(live, 200) << "nginx did not answer on port " << port;

    EXPECT_EQ(AnswerBody(Send(port, LoginPathOf("Hazel", "acorn"))), "Welcome!|\n");
    for (int score = 1; score <= 6; score++)
        EXPECT_EQ(AnswerBody(Send(port, SubmissionPathOf("Hazel", "acorn", RunOf(score * 100)))), "Stored\n");
    const std::string table = Send(port, "/pointbox/tables/266/0.txt");
    EXPECT_EQ(AnswerStatus(table), 200) << table;
    EXPECT_EQ(AnswerBody(table).substr(0, 10), "600|Hazel|");
    EXPECT_EQ(AnswerStatus(Send(port, "/pointbox/tables/266/1.txt")), 404) << "a table without runs, as it was";
    for (const int server : servers)
        EXPECT_GT(MetricOf(server, "shrew_requests_total{route=\"submission\",status=\"200\"}"), 0)
            << "both servers took submissions";

    kill(nginx, SIGTERM);
    int status = 0;
    waitpid(nginx, &status, 0);
    close(output);
}

// SQLite to PostgreSQL and back: players keep their passwords, tables their
// runs in order; a second copy adds nothing.
TEST_F(FleetTest, CopyMovesPlayersAndRunsBetweenEngines) {
    const std::string sqlite = ScratchFolder::Of("copy-from.db");
    const int port = Serve(sqlite);
    EXPECT_EQ(AnswerBody(Send(port, LoginPathOf("Hazel", "acorn"))).substr(0, 8), "Welcome!");
    for (const int64_t score : {300, 700, 700, 500}) Send(port, SubmissionPathOf("Hazel", "acorn", RunOf(score)));
    Scores tied = RunOf(700);
    tied.Timestamp = 501;
    Send(port, SubmissionPathOf("Bramble", "berry", tied));
    const std::string table = AnswerBody(Send(port, "/pointbox/tables/266/0.txt"));
    EXPECT_EQ(StopScoreServer(servers_.back()), 0);

    std::string output;
    EXPECT_EQ(RunToEnd(SHREW_SCORE_SERVER, {"copy", "--from", sqlite, "--to", cluster_.Uri}, output), 0) << output;
    EXPECT_NE(output.find("copied 2 of 2 players and 4 of 4 runs"), std::string::npos) << output;
    output.clear();
    EXPECT_EQ(RunToEnd(SHREW_SCORE_SERVER, {"copy", "--from", sqlite, "--to", cluster_.Uri}, output), 0) << output;
    EXPECT_NE(output.find("copied 0 of 2 players and 0 of 4 runs"), std::string::npos) << output;

    const int onPostgres = Serve(cluster_.Uri);
    EXPECT_EQ(AnswerBody(Send(onPostgres, "/pointbox/tables/266/0.txt")), table);
    EXPECT_EQ(AnswerBody(Send(onPostgres, LoginPathOf("Bramble", "berry"))).substr(0, 16), "Password Correct");
    EXPECT_EQ(AnswerStatus(Send(onPostgres, LoginPathOf("Bramble", "acorn"))), 403);

    const std::string back = ScratchFolder::Of("copy-back.db");
    output.clear();
    EXPECT_EQ(RunToEnd(SHREW_SCORE_SERVER, {"copy", "--from", cluster_.Uri, "--to", back}, output), 0) << output;
    const int onSqlite = Serve(back);
    EXPECT_EQ(AnswerBody(Send(onSqlite, "/pointbox/tables/266/0.txt")), table);
}

// A backup taken while a server stores runs holds every run acknowledged
// before it began, and a server runs on it.
TEST(ScoreServerBackup, ABackupOfALiveDatabaseIsWholeAndServes) {
    const std::string database = ScratchFolder::Of("live.db");
    ScoreServerProcess server = StartScoreServer(SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db", database});
    ASSERT_GT(server.Pid, 0) << server.Output;
    for (int score = 1; score <= 50; score++)
        EXPECT_EQ(AnswerBody(Send(server.Port, SubmissionPathOf("Hazel", "acorn", RunOf(score)))), "Stored\n");
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int score = 51; score <= 2000 && !stop; score++) Send(server.Port, SubmissionPathOf("Hazel", "acorn", RunOf(score)));
    });
    const std::string copy = ScratchFolder::Of("live-copy.db");
    std::string output;
    EXPECT_EQ(RunToEnd(SHREW_SCORE_SERVER, {"backup", "--db", database, "--out", copy}, output), 0) << output;
    stop = true;
    writer.join();
    EXPECT_EQ(StopScoreServer(server), 0);

    const int copied = StoredRunCount(copy);
    EXPECT_GE(copied, 50);
    EXPECT_LE(copied, StoredRunCount(database));
    ScoreServerProcess onCopy = StartScoreServer(SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db", copy});
    ASSERT_GT(onCopy.Pid, 0) << onCopy.Output;
    EXPECT_EQ(AnswerBody(Send(onCopy.Port, LoginPathOf("Hazel", "acorn"))).substr(0, 16), "Password Correct");
    EXPECT_EQ(StopScoreServer(onCopy), 0);
}

// The installed unit, with ExecStart pointing at the built program, passes
// systemd's own check without a word.
TEST(ScoreServerUnit, TheServiceUnitPassesSystemdsCheck) {
    if (std::system("command -v systemd-analyze >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed here";
    std::ifstream in(SHREW_SERVICE_UNIT);
    ASSERT_TRUE(in) << SHREW_SERVICE_UNIT;
    std::stringstream unit;
    unit << in.rdbuf();
    std::string text = unit.str();
    const size_t start = text.find("ExecStart=") + 10;
    ASSERT_NE(text.find("/shrew-score-server --listen", start), std::string::npos) << text;
    text.replace(start, text.find(' ', start) - start, SHREW_SCORE_SERVER);
    for (const char* setting : {"Type=notify\n", "DynamicUser=yes\n", "StateDirectory=", "ProtectSystem=strict\n",
                                "ProtectHome=yes\n", "PrivateDevices=yes\n", "NoNewPrivileges=yes\n",
                                "RestrictAddressFamilies=", "SystemCallFilter=@system-service\n"})
        EXPECT_NE(text.find(setting), std::string::npos) << setting;
    std::filesystem::create_directories(ScratchFolder::Of("unit"));
    const std::string path = ScratchFolder::Of("unit/shrew-score-server.service");
    std::ofstream(path) << text;
    std::string output;
    EXPECT_EQ(RunToEnd("/bin/sh", {"-c", "systemd-analyze verify --man=no " + path}, output), 0);
    EXPECT_EQ(output, "") << "systemd-analyze has something to say";
}

// Under a service manager the server says READY=1 once it listens and
// STOPPING=1 when SIGTERM comes.
TEST(ScoreServerUnit, TheServerTellsTheServiceManagerWhenItIsReadyAndStopping) {
    const std::string path = ScratchFolder::Of("notify.sock");
    const int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const timeval wait{10, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setenv("NOTIFY_SOCKET", path.c_str(), 1);
    ScoreServerProcess server =
        StartScoreServer(SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db", ScratchFolder::Of("notify.db")});
    unsetenv("NOTIFY_SOCKET");
    ASSERT_GT(server.Pid, 0) << server.Output;
    char message[64] = "";
    const auto next = [&] {
        const ssize_t got = recv(socket, message, sizeof message - 1, 0);
        return std::string(message, got > 0 ? static_cast<size_t>(got) : 0);
    };
    EXPECT_EQ(next(), "READY=1");
    EXPECT_EQ(StopScoreServer(server), 0);
    EXPECT_EQ(next(), "STOPPING=1");
    close(socket);
}

}  // namespace
