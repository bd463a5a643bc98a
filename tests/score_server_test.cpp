// The score server end to end, on each engine: the real program on a free
// loopback port with a database of its own (an SQLite file, or a throwaway
// PostgreSQL), driven by the game's own online client. Logins register and
// check, runs fill their tables best first, bad input is refused with a 4xx
// and stores nothing, failures are limited per name, a kill -9 under load
// loses no acknowledged run, the health and metrics answer, a newer schema
// is refused, and the command line fails clearly.
#include "online/http_client.h"
#include "online/online_scores.h"
#include "scores/codec.h"
#include "scores/login.h"
#include "scores/score_file.h"
#include "server/score_store.h"
#include "tests/page_parts.h"
#include "tests/postgres_cluster.h"
#include "tests/scratch_folder.h"
#include "tests/score_server_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace {

// The status of a response as the client returns it, 0 when there is none.
int StatusOf(const std::string& response) {
    // Skips the status line's protocol word by taking the first space and reads the number after
    // it, so "HTTP/1.0 403 Forbidden" gives 403; a response with no space, such as the empty
    // string Get answers when it made no connection, gives 0.
    const size_t blank = response.find(' ');
    return blank == std::string::npos ? 0 : std::atoi(response.c_str() + blank + 1);
}

// A submission input around any record text, as a broken client might send it.
std::string SubmissionInputOf(const std::string& name, const std::string& password, const std::string& runText) {
    // Builds the outer layer as SubmissionPathOf does (name, the scrambled inner layer, then the
    // record, joined by bars and scrambled with the empty key), but takes the record as raw text
    // so a case can hand the server a record the codec would never write.
    return Scramble(name + "|" + InnerCredentials(name, password) + "|" + runText, "");
}

// Name and timestamp are fixed, so two calls with the same score, mode and level give identical
// runs; the duplicate case relies on this to get "Stored already". Best and Quit keep the defaults
// of Scores.
Scores RunOf(int64_t score, int mode = 0, int level = 0) {
    Scores run;
    run.Score = score;
    run.Name = "Player";
    run.Timestamp = 500;
    run.GameMode = mode;
    run.Level = level;
    return run;
}

// Uses the client's capitalised keys "Week" and "Input"; the login path uses lower-case keys, and
// a submission sent with those must be refused.
std::string SubmissionPath(const std::string& input) { return "/pointbox/scores.php?Week=266&Input=" + input; }

// The scores of every stored run, read through the store itself; an SQLite
// file is checked whole first.
std::set<int64_t> StoredScores(const std::string& database) {
    // Reads through the store from this process, after the server process has stopped, so the
    // result shows what reached the database and not what the server answered.
    std::set<int64_t> scores;
    // EXPECT and not ASSERT: a failed open is recorded and the function still returns a set, which
    // is then empty, so every acknowledged score is reported missing.
    EXPECT_EQ(OpenScoreStore(database), "");
    if (StoreDriverFor(database).name == SqliteStoreDriver.name) {
        std::vector<StoreRow> rows;
        EXPECT_EQ(ScoreStore.Driver->Run("PRAGMA integrity_check", {}, &rows, nullptr), STORE_DONE);
        EXPECT_TRUE(rows.size() == 1 && rows[0][0] == "ok");
    }
    std::vector<StoredRun> runs;
    EXPECT_EQ(AllRuns(runs), STORE_DONE);
    // Closed before returning, so the store is not left open in this process when the server is
    // started again on the same database.
    CloseScoreStore();
    // A set drops equal scores; each submitted score here is distinct, so one entry stands for one
    // run.
    for (const StoredRun& run : runs) scores.insert(run.Run.Score);
    return scores;
}

// The engines the table of cases runs over.
const char* const ENGINE_SQLITE = "SQLite";
// GetParam() is compared to these pointers with ==, which holds because testing::Values is given
// these very pointers; a copy of the text would not compare equal.
const char* const ENGINE_POSTGRES = "PostgreSQL";

// Each test gets its own server process and database: an SQLite file named after the test, or a
// PostgreSQL cluster started for it.
class ScoreServerTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // A parameterised test's name carries the engine after a slash ("Name/SQLite"); the slash
        // becomes a dash so the name can serve as a file name, and the two engines' files never
        // clash.
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        if (GetParam() == ENGINE_POSTGRES) {
            // GTEST_SKIP in SetUp skips the body; server_.Pid is still -1 then, so TearDown stops
            // nothing.
            if (!cluster_.Start()) GTEST_SKIP() << cluster_.Error;
            database_ = cluster_.Uri;
        } else {
            database_ = ScratchFolder::Of(test + ".db");
        }
        const std::string motd = ScratchFolder::Of(test + ".motd");
        // A CR LF line end, an empty line and a padded line; the login case expects them trimmed
        // and the empty one dropped, giving "First line\nSecond line".
        std::ofstream(motd) << "First line\r\n\r\n  Second line  \n";
        // Port 0 makes the system pick a free port, which StartScoreServer reads from the
        // "listening on" line and stores in server_.Port.
        Start({"--listen", "127.0.0.1:0", "--db", database_, "--motd", motd, "--registrations-per-hour", "1000"});
        // Login and Online are the client's shared state, reset so nothing from an earlier test
        // carries over.
        Login = LoginState{};
        Online = OnlineState{};
        Online.ServerHost = "127.0.0.1";
        // Set again because resetting Online just above wiped the port Start had put there.
        Online.ServerPort = server_.Port;
        // Only sets the credentials; nothing is sent, so Hazel is unregistered until the first
        // login request registers her.
        LogIn("Hazel", "acorn");
    }
    void TearDown() override {
        // A test that killed the server has already set Pid to -1; only a server still running is
        // stopped, and it must end with status 0.
        if (server_.Pid >= 0) {
            EXPECT_EQ(StopScoreServer(server_), 0) << "SIGTERM ends the server with status 0";
        }
    }

    void Start(const std::vector<std::string>& arguments) {
        // A fatal ASSERT returns only from this helper; gtest records it for the test, and when it
        // happens in SetUp the body is not run.
        server_ = StartScoreServer(SHREW_SCORE_SERVER, arguments);
        ASSERT_GT(server_.Pid, 0) << server_.Output;
        // The client takes its port from Online, so after a restart on a new free port its
        // requests follow the new server.
        Online.ServerPort = server_.Port;
    }

    // The credentials the client's requests carry.
    static void LogIn(const std::string& name, const std::string& password) {
        // Static because it touches only the client's shared Login state, not the fixture.
        Login.UserName = name;
        Login.UserPassword = password;
    }

    // The whole response to the client's GET of `path`.
    std::string Get(const std::string& path) {
        // The game client's own HTTP class; the port goes in before Open, and Open answering 1
        // means connected. Otherwise the response stays empty and StatusOf gives 0.
        Thttp http;
        http.port = server_.Port;
        std::string response;
        if (http.Open("127.0.0.1", 0) == 1) response = http.Get(path);
        http.Close();
        return response;
    }

    // Runs put straight into the store, as the server's own submissions put them.
    void StoreRuns(const std::vector<std::pair<int64_t, Scores>>& runs) {
        // Writes the runs through the store in this process while the server has the same database
        // open, each under its own week, so a run can be placed outside the current week 266.
        ASSERT_EQ(OpenScoreStore(database_), "");
        for (const auto& [week, run] : runs) EXPECT_EQ(StoreRun(week, run, 0), STORE_DONE) << run.Name;
        CloseScoreStore();
    }

    // A page's parts after a 200 answer; none when python3 is missing (the test skips).
    std::vector<std::string> PageOf(const std::string& path, const char* kind = "html", int status = 200) {
        // Fetched with httplib, then split into parts by PageParts; a part of kind "fault" means
        // the page failed to parse, and an empty vector comes back when there was no answer.
        const httplib::Result answer = GetPage(server_.Port, path);
        if (!answer) {
            ADD_FAILURE() << path << ": no answer";
            return {};
        }
        EXPECT_EQ(answer->status, status) << path;
        const std::vector<std::string> parts = PageParts(answer->body, kind);
        EXPECT_TRUE(PartsOf(parts, "fault").empty()) << path << ":\n" << testing::PrintToString(parts);
        return parts;
    }

    // Started only for the PostgreSQL parameter; database_ then holds its URI, or else the scratch
    // path of the SQLite file.
    PostgresCluster cluster_;
    ScoreServerProcess server_;
    std::string database_;
};

// The name generator turns each parameter into its text, so each case runs twice with names ending
// in "/SQLite" and "/PostgreSQL".
INSTANTIATE_TEST_SUITE_P(Engines, ScoreServerTest, testing::Values(ENGINE_SQLITE, ENGINE_POSTGRES),
                         [](const testing::TestParamInfo<const char*>& engine) { return std::string(engine.param); });

TEST_P(ScoreServerTest, ANewNameRegistersAndThenNeedsItsPassword) {
    // Hazel's first login registers her: the body is "Welcome!", a bar, then the message file's
    // lines.
    EXPECT_EQ(RequestLogin(LoginInput()), "Welcome!|First line\nSecond line")
        << "message lines trimmed, the empty one skipped";
    EXPECT_EQ(RequestLogin(LoginInput()), "Password Correct|First line\nSecond line");
    // Twice: the second check of a known name goes through the remembered digest.
    EXPECT_EQ(RequestLogin(LoginInput()).substr(0, 16), "Password Correct");
    LogIn("Hazel", "acorns");
    // Sent with Get rather than RequestLogin so the status line can be checked as well as the
    // body.
    const std::string wrong = Get("/pointbox/login.php?week=266&input=" + LoginInput());
    EXPECT_EQ(StatusOf(wrong), 403);
    EXPECT_EQ(ResponseBody(wrong), "WRONG PASSWORD");
    // The server's own rule, past the client's: a new name needs a password
    // of four characters.
    LogIn("Bramble", "abcd");
    // The inner layer carries "abc" while the client's state says "abcd"; the refusal, followed by
    // "abcd" registering Bramble, shows the refused attempt stored nothing.
    EXPECT_EQ(RequestLogin(Scramble("Bramble|" + InnerCredentials("Bramble", "abc"), "")), "WRONG PASSWORD");
    EXPECT_EQ(RequestLogin(LoginInput()).substr(0, 8), "Welcome!");

    // A name too short for the client is never sent, nor registered when
    // another client sends it.
    LogIn("ab", "abcd");
    EXPECT_EQ(RequestLogin(LoginInput()), "WRONG PASSWORD");
    // Built by hand so the two-letter name reaches the server, whose refusal names its reason in
    // the 403 body.
    const std::string shortName =
        Get("/pointbox/login.php?week=266&input=" + Scramble("ab|" + InnerCredentials("ab", "wxyz"), ""));
    EXPECT_EQ(StatusOf(shortName), 403);
    EXPECT_EQ(ResponseBody(shortName), "WRONG PASSWORD: this name cannot be registered: the name is shorter than 4 characters");
}

TEST_P(ScoreServerTest, RunsFillTheirTableBestFirstAndADuplicateIsStoredOnce) {
    // Sent out of order, 700, 1500, 300, so the table's order comes from the server and not from
    // arrival.
    for (const int64_t score : {700, 1500, 300}) EXPECT_EQ(SubmitScore(SubmissionInput(RunOf(score))), "Stored");
    // RunOf(1500) again is the same run byte for byte, so it is answered "Stored already" and kept
    // once.
    EXPECT_EQ(SubmitScore(SubmissionInput(RunOf(1500))), "Stored already");
    // Hard on level 1: table 2 + 100.
    Scores hard = RunOf(900, 2, 1);
    // Two best values and the quit flag, so the table must give back the whole record and not just
    // score and name.
    hard.Best[1] = 7;
    hard.Best[30] = 1;
    hard.Quit = 1;
    SubmitScore(SubmissionInput(hard));

    std::string zeros;
    // Thirty zeros joined by bars, "0|0|...|0": the second line each run takes in the table when
    // it has no best values.
    for (int k = 1; k <= 30; k++) zeros += k > 1 ? "|0" : "0";
    // Every run takes two lines, the record then its best values; the name is the logged-in
    // "Hazel" in place of RunOf's "Player".
    EXPECT_EQ(FetchTable("0"), "1500|Hazel|0|500|0|0|0|0\n" + zeros + "\n700|Hazel|0|500|0|0|0|0\n" + zeros +
                                   "\n300|Hazel|0|500|0|0|0|0\n" + zeros)
        << "the checked name, not the one typed after the run";
    const std::vector<Scores> table = ParseOnlineTable(FetchTable("102"));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].Score, 900);
    EXPECT_EQ(table[0].Name, "Hazel");
    // The mode read back is -3 as ParseOnlineTable gives it, not the 2 that was submitted.
    EXPECT_EQ(table[0].GameMode, -3);
    EXPECT_EQ(table[0].Level, 1);
    EXPECT_EQ(table[0].Quit, 1);
    EXPECT_EQ(table[0].Best, hard.Best);
    // A table with no runs still answers a body containing "<HEAD>", as does the earlier week's
    // table asked for below.
    EXPECT_NE(FetchTable("1").find("<HEAD>"), std::string::npos) << "a table without runs";
    EXPECT_NE(ResponseBody(Get("/pointbox/tables/265/0.txt")).find("<HEAD>"), std::string::npos)
        << "another week has no table";
}

TEST_P(ScoreServerTest, ATableKeepsTheBestThirtyRuns) {
    // Scores 1 to 32 into one table; only the best thirty, 32 down to 3, stay.
    for (int score = 1; score <= 32; score++) SubmitScore(SubmissionInput(RunOf(score)));
    const std::string body = FetchTable("0");
    // Thirty runs of two lines each are sixty lines joined by 59 line feeds, so the body has no
    // line feed at its end.
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 59) << "sixty lines";
    EXPECT_EQ(body.find("\n\n"), std::string::npos) << "no blank line inside the body";
    const std::vector<Scores> table = ParseOnlineTable(body);
    ASSERT_EQ(table.size(), 30u);
    EXPECT_EQ(table.front().Score, 32);
    EXPECT_EQ(table.back().Score, 3);
}

TEST_P(ScoreServerTest, BadInputIsRefusedAndStoresNothing) {
    const std::string good = SubmissionInput(RunOf(100));
    std::string damaged = good;
    // Swaps one character between "A" and "B", which keeps the input upper-case hexadecimal of
    // even length, so only the checksum can catch it.
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
    std::string zeros;
    for (int k = 1; k <= 30; k++) zeros += k > 1 ? "|0" : "0";
    // The record's remaining fields and best values, so a record written out by hand differs from
    // a valid one only in the field its case names.
    const std::string tail = "|0|0|0|0|" + SCORE_BEST_SEPARATOR + "|" + zeros;
    // Takes a valid RunOf(100), lets the case change one field, then encodes it with the client's
    // own credentials, so only that field is bad.
    auto bad = [](auto change) {
        Scores run = RunOf(100);
        change(run);
        return SubmissionPath(SubmissionInput(run));
    };
    const struct {
        const char* what;
        std::string path;
        int status;
    } cases[] = {
        {"not hexadecimal", SubmissionPath(good.substr(0, 40) + "G" + good.substr(41)), 400},
        {"lower-case hexadecimal", SubmissionPath("0a" + good.substr(2)), 400},
        {"odd length", SubmissionPath(good.substr(1)), 400},
        {"failed checksum", SubmissionPath(damaged), 400},
        {"wrong week", "/pointbox/scores.php?Week=265&Input=" + good, 400},
        {"no input", "/pointbox/scores.php?Week=266", 400},
        {"the login's keys on a submission", "/pointbox/scores.php?week=266&input=" + good, 400},
        {"a submission as a login", "/pointbox/login.php?week=266&input=" + good, 400},
        {"negative score", bad([](Scores& run) { run.Score = -1; }), 400},
        {"score too large", bad([](Scores& run) { run.Score = 2147483648; }), 400},
        {"game mode 3", bad([](Scores& run) { run.GameMode = 3; }), 400},
        {"level 10", bad([](Scores& run) { run.Level = 10; }), 400},
        {"quit 2", bad([](Scores& run) { run.Quit = 2; }), 400},
        {"negative best value", bad([](Scores& run) { run.Best[4] = -5; }), 400},
        {"a bar in the record's name", bad([](Scores& run) { run.Name = "Pl|ayer"; }), 400},
        {"timestamp not a number", SubmissionPath(SubmissionInputOf("Hazel", "acorn", "100|Player|0|x5" + tail)), 400},
        {"a field short", SubmissionPath(SubmissionInputOf("Hazel", "acorn", "100|Player|0" + tail)), 400},
        {"a name with a bar",
         SubmissionPath(Scramble("Ha|zel|" + InnerCredentials("Ha|zel", "acorn") + "|100|Player|0|5" + tail, "")), 400},
        {"a name with a line break", SubmissionPath(SubmissionInputOf("Haz\rel", "acorn", "100|Player|0|5" + tail)), 400},
        {"names of the layers disagree",
         SubmissionPath(Scramble("Hazel|" + InnerCredentials("Hazle", "acorn") + "|100|Player|0|5" + tail, "")), 400},
        {"request line over 8 KiB", SubmissionPath(good + std::string(8200, '0')), 414},
    };
    // Each case goes through the game's client and must get its own status; the bodies are not
    // checked here.
    for (const auto& request : cases) {
        const std::string response = Get(request.path);
        EXPECT_EQ(StatusOf(response), request.status) << request.what << ": " << response;
    }
    // Heads the client would never send, byte for byte.
    std::string manyLines;
    // A thousand ten-byte lines make a 10000-byte head; the other head has a single header line of
    // 9000 bytes. Both must be answered 431.
    for (int k = 0; k < 1000; k++) manyLines += "X-Line: y\n";
    for (const std::string& head : {"GET /" + SubmissionPath(good) + " HTTP/1.0\n" + std::string(9000, 'X') + ": y\n\n",
                                    "GET /" + SubmissionPath(good) + " HTTP/1.0\n" + manyLines + "\n"})
        EXPECT_EQ(AnswerStatus(SendToServer(server_.Port, head)), 431);

    // After every refused case table 0 still answers the empty-table body, so none of them stored
    // a run.
    EXPECT_NE(FetchTable("0").find("<HEAD>"), std::string::npos) << "no bad submission was stored";
    LogIn("Hazel", "other");
    // Hazel was never registered in this test, so a new password getting "Welcome!" shows no bad
    // submission registered her.
    EXPECT_EQ(RequestLogin(LoginInput()).substr(0, 8), "Welcome!") << "no bad submission registered its name";
}

TEST_P(ScoreServerTest, FailedLoginsAreLimitedPerName) {
    // Registers Hazel with "acorn" so that the guesses after it count as wrong passwords for a
    // known name.
    RequestLogin(LoginInput());
    LogIn("Hazel", "guess");
    for (int k = 0; k < 5; k++) EXPECT_EQ(RequestLogin(LoginInput()), "WRONG PASSWORD");
    LogIn("Hazel", "acorn");
    const std::string limited = Get("/pointbox/login.php?week=266&input=" + LoginInput());
    // After five wrong passwords the sixth try is refused with 429 even with the right password,
    // and the answer carries a Retry-After header.
    EXPECT_EQ(StatusOf(limited), 429) << "even the right password waits";
    EXPECT_NE(limited.find("Retry-After: "), std::string::npos);
    // The limit also blocks submissions under the limited name.
    EXPECT_EQ(StatusOf(Get(SubmissionPath(SubmissionInput(RunOf(5))))), 429);
    LogIn("Bramble", "abcd");
    // Limits are kept per name: another name still registers.
    EXPECT_EQ(RequestLogin(LoginInput()).substr(0, 8), "Welcome!") << "another name";
}

// Submissions from four threads while the server is killed: every run the
// server acknowledged is in the database, which opens (and checks) whole.
// The threads send raw bytes: the client's media layer serves one thread only.
TEST_P(ScoreServerTest, AKillUnderLoadLosesNoAcknowledgedRun) {
    // 4 threads of 500 runs each give 2000 distinct scores, 1 to 2000.
    constexpr int THREADS = 4;
    constexpr int RUNS_EACH = 500;
    // All requests are encoded before any thread starts, since encoding reads the client's shared
    // state; the threads only send bytes.
    std::vector<std::string> requests;
    for (int score = 1; score <= THREADS * RUNS_EACH; score++)
        requests.push_back(ClientRequestBytes(SubmissionPath(SubmissionInput(RunOf(score)))));
    std::atomic<bool> stop{false};
    std::atomic<int> count{0};
    // One vector per thread, each written only by its own thread, so no lock is needed; the atomic
    // count is read by the main thread while they run.
    std::vector<std::vector<int64_t>> acknowledged(THREADS);
    const int port = server_.Port;
    std::vector<std::thread> submitters;
    for (int t = 0; t < THREADS; t++) {
        submitters.emplace_back([&, t] {
            // Thread t owns scores t*500+1 to (t+1)*500; for t = 2 that is 1001 to 1500, sent as
            // requests[1000] to requests[1499].
            for (int score = t * RUNS_EACH + 1; score <= (t + 1) * RUNS_EACH && !stop; score++) {
                const std::string answer = SendToServer(port, requests[score - 1]);
                // Only the answer "Stored" followed by a line feed counts as acknowledged; the
                // empty answers of connections refused after the kill are skipped.
                if (answer.find("\r\n\r\nStored\n") == std::string::npos) continue;
                acknowledged[t].push_back(score);
                count++;
            }
        });
    }
    // Some runs in, then the kill while more are under way.
    for (int k = 0; k < 2000 && count < 40; k++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // SIGKILL leaves no exit status of the server's own, so StopScoreServer answers -1.
    EXPECT_EQ(StopScoreServer(server_, SIGKILL), -1);
    // Set only after the kill, so threads are still sending when the server dies.
    stop = true;
    for (std::thread& submitter : submitters) submitter.join();

    // Every acknowledged score must be among the stored ones; runs that were not acknowledged may
    // or may not have been stored.
    const std::set<int64_t> stored = StoredScores(database_);
    for (const std::vector<int64_t>& some : acknowledged)
        for (const int64_t score : some) EXPECT_TRUE(stored.count(score)) << "run " << score << " was acknowledged";

    // And the server starts again on it.
    Start({"--listen", "127.0.0.1:0", "--db", database_});
    const std::vector<Scores> table = ParseOnlineTable(FetchTable("0"));
    ASSERT_FALSE(table.empty());
    // The set is ordered ascending, so rbegin is the highest stored score, and it must head table
    // 0 since every run went to that table.
    EXPECT_EQ(table.front().Score, *stored.rbegin());
}

TEST_P(ScoreServerTest, CtrlCEndsItCleanlyWithTheRunsKept) {
    EXPECT_EQ(SubmitScore(SubmissionInput(RunOf(1234))), "Stored");
    // SIGINT, like SIGTERM, must end the server with exit status 0.
    EXPECT_EQ(StopScoreServer(server_, SIGINT), 0);
    Start({"--listen", "127.0.0.1:0", "--db", database_});
    // The table read from the restarted server still starts with the run stored before the stop.
    EXPECT_EQ(FetchTable("0").substr(0, 11), "1234|Hazel|");
    LogIn("Hazel", "acorn");
    EXPECT_EQ(RequestLogin(LoginInput()).substr(0, 16), "Password Correct") << "the player is still registered";
}

TEST_P(ScoreServerTest, HealthAndMetricsTellWhatHappened) {
    // The client's exact bytes go through a raw socket and only the body after the head is
    // compared.
    EXPECT_EQ(AnswerBody(SendToServer(server_.Port, ClientRequestBytes("/livez"))), "live\n");
    EXPECT_EQ(AnswerBody(SendToServer(server_.Port, ClientRequestBytes("/readyz"))), "ready\n");
    EXPECT_EQ(RequestLogin(LoginInput()).substr(0, 8), "Welcome!");
    // The same run twice: both answers count as submissions with status 200, but only the first
    // adds to the stored-runs counter.
    EXPECT_EQ(SubmitScore(SubmissionInput(RunOf(10))), "Stored");
    EXPECT_EQ(SubmitScore(SubmissionInput(RunOf(10))), "Stored already");
    LogIn("Hazel", "wrong");
    EXPECT_EQ(RequestLogin(LoginInput()), "WRONG PASSWORD");
    // The metrics request is the seventh; the duration count of 6 covers only the six requests
    // before it.
    const std::string answer = SendToServer(server_.Port, ClientRequestBytes("/metrics"));
    EXPECT_EQ(AnswerStatus(answer), 200);
    const std::string page = AnswerBody(answer);
    for (const char* line : {"shrew_requests_total{route=\"submission\",status=\"200\"} 2\n",
                             "shrew_requests_total{route=\"login\",status=\"403\"} 1\n",
                             "shrew_requests_total{route=\"readyz\",status=\"200\"} 1\n",
                             "shrew_request_duration_seconds_count 6\n", "shrew_request_duration_seconds_bucket{le=\"+Inf\"} 6\n",
                             "shrew_runs_stored_total 1\n", "shrew_logins_total{result=\"registered\"} 1\n",
                             "shrew_logins_total{result=\"known\"} 2\n", "shrew_logins_total{result=\"wrong\"} 1\n",
                             "shrew_database_errors_total 0\n", "# TYPE shrew_database_connections gauge\n"})
        EXPECT_NE(page.find(line), std::string::npos) << line << " in\n" << page;
    // The connections gauge must be present, and its value must not be 0.
    EXPECT_EQ(page.find("shrew_database_connections 0\n"), std::string::npos) << page;
}

TEST_P(ScoreServerTest, ADatabaseWithANewerSchemaIsRefused) {
    // Stopped first so this process can change the store's schema.
    EXPECT_EQ(StopScoreServer(server_), 0);
    // A database of the first schema, which kept a row for every failed
    // login, is brought up to this one's.
    ASSERT_EQ(OpenScoreStore(database_), "");
    // Set back to version 1 with the "failures" table added, so the next open has to bring the
    // database up to version 2.
    EXPECT_EQ(ScoreStore.Driver->Run("UPDATE schema_version SET version = 1", {}, nullptr, nullptr), STORE_DONE);
    EXPECT_EQ(ScoreStore.Driver->Run("CREATE TABLE failures (name TEXT NOT NULL, at BIGINT NOT NULL)", {}, nullptr,
                                     nullptr),
              STORE_DONE);
    CloseScoreStore();
    // This open brings the database up: the version then reads 2 and selecting from "failures"
    // fails because the table is gone.
    ASSERT_EQ(OpenScoreStore(database_), "");
    std::vector<StoreRow> rows;
    EXPECT_EQ(ScoreStore.Driver->Run("SELECT version FROM schema_version", {}, &rows, nullptr), STORE_DONE);
    EXPECT_EQ(rows, (std::vector<StoreRow>{{"2"}}));
    EXPECT_EQ(ScoreStore.Driver->Run("SELECT count(*) FROM failures", {}, &rows, nullptr), STORE_FAILED)
        << "the old table is gone";
    CloseScoreStore();
    ASSERT_EQ(OpenScoreStore(database_), "");
    // A version above the server's own, which the server must refuse at start.
    EXPECT_EQ(ScoreStore.Driver->Run("UPDATE schema_version SET version = 7", {}, nullptr, nullptr), STORE_DONE);
    CloseScoreStore();
    // StartScoreServer answers Pid -1 when no "listening on" line came; the output must then give
    // the reason in one line, with no line feed.
    const ScoreServerProcess refused = StartScoreServer(SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db", database_});
    EXPECT_EQ(refused.Pid, -1);
    EXPECT_NE(refused.Output.find("the database has schema version 7, newer than this server's 2"), std::string::npos)
        << refused.Output;
    EXPECT_EQ(refused.Output.find('\n'), std::string::npos) << refused.Output;
}

// A run of table `mode` (level 0) with a timestamp of 13 Dec 2026 10:00:05.
Scores WebRun(const std::string& name, int64_t score, int mode = 0) {
    Scores run = RunOf(score, mode);
    run.Name = name;
    // Packs year, month, day, hour, minute and second in mixed radix 12, 31, 24, 60, 60; the pages
    // show it as 13-12-2026 10:00:05.
    run.Timestamp = ((((int64_t{2026} * 12 + 12) * 31 + 13) * 24 + 10) * 60 + 0) * 60 + 5;
    return run;
}

// The ranks, names and scores of a page's rows, one "rank name score" each.
std::vector<std::string> RowsOf(const std::vector<std::string>& parts) {
    std::vector<std::string> rows;
    // Takes the rank, name and score parts of each row; at() throws on a row with fewer than three
    // parts.
    for (const auto& row : PartsOf(parts, "row")) rows.push_back(row.at(0) + " " + row.at(1) + " " + row.at(2));
    return rows;
}

// Whether a page has the pages' look: their header's search box.
bool HasSearchBox(const std::vector<std::string>& parts) {
    const auto forms = PartsOf(parts, "form");
    const auto inputs = PartsOf(parts, "input");
    // The pages' header holds exactly one form, sending GET to /players, and exactly one input,
    // called "name".
    return forms.size() == 1 && forms[0] == std::vector<std::string>{"/players", "get"} && inputs.size() == 1 &&
           inputs[0][0] == "name";
}

TEST_P(ScoreServerTest, PagesListTheRunsInRankOrderAPageAtATime) {
    // Skipped when python3 cannot run, since PageParts needs it to parse pages.
    if (!PythonRuns()) GTEST_SKIP() << "python3 is needed to parse the pages";
    // 120 runs of Easy stored out of order, two of them tied (the earlier
    // stored ranks first), three of Medium, none of Hard, one of last week.
    std::vector<std::pair<int64_t, Scores>> runs;
    // 47 and 120 share no factor, so (k * 47) % 120 visits 0 to 119 once each: the 120 scores are
    // 1000 to 1119, each once, stored out of order.
    for (int k = 0; k < 120; k++) runs.push_back({266, WebRun("P" + std::to_string(k), 1000 + (k * 47) % 120)});
    // For k = 5, 235 % 120 = 115, so "Tied" scores 1115 like P5 and is stored after it.
    runs.push_back({266, WebRun("Tied", 1000 + (5 * 47) % 120)});
    for (int k = 0; k < 3; k++) runs.push_back({266, WebRun("M" + std::to_string(k), 50 + k, 1)});
    // 99999 in week 265 must not show in this week's tables.
    runs.push_back({265, WebRun("LastWeek", 99999)});
    StoreRuns(runs);
    // Rank r of Easy: the scores from 1119 down, "Tied" just after P5.
    std::vector<std::string> expected;
    // The 121 Easy runs from the highest score down, with Tied placed just after P5.
    for (int score = 1119; score >= 1000; score--) {
        for (int k = 0; k < 120; k++)
            if (1000 + (k * 47) % 120 == score) expected.push_back("P" + std::to_string(k) + " " + std::to_string(score));
        if (score == 1000 + (5 * 47) % 120) expected.push_back("Tied " + std::to_string(score));
    }
    auto ranked = [&expected](size_t first, size_t count) {
        std::vector<std::string> rows;
        // Prefixes each expected row with its rank, k + 1, as the pages number them.
        for (size_t k = first; k < first + count; k++) rows.push_back(std::to_string(k + 1) + " " + expected[k]);
        return rows;
    };

    const std::vector<std::string> front = PageOf("/");
    EXPECT_TRUE(HasSearchBox(front));
    const std::vector<std::string> frontRows = RowsOf(front);
    // Thirty rows from Easy and the three Medium runs; Hard has none and the earlier week's run is
    // absent.
    ASSERT_EQ(frontRows.size(), 33u) << "the top 30 of Easy, the 3 of Medium";
    EXPECT_EQ(std::vector<std::string>(frontRows.begin(), frontRows.begin() + 30), ranked(0, 30));
    EXPECT_EQ(std::vector<std::string>(frontRows.begin() + 30, frontRows.end()),
              (std::vector<std::string>{"1 M2 52", "2 M1 51", "3 M0 50"}));
    const auto headings = PartsOf(front, "h2");
    ASSERT_EQ(headings.size(), 3u);
    // rfind with position 0 only matches at the start, so it checks each heading begins with its
    // difficulty's name.
    EXPECT_EQ(headings[0][0].rfind("Easy", 0), 0u);
    EXPECT_EQ(headings[2][0].rfind("Hard", 0), 0u);
    EXPECT_EQ(PartsOf(front, "row")[0].at(3), "13-12-2026 10:00:05") << "the date and time of the run's timestamp";

    const struct {
        const char* path;
        size_t first, count;
        const char* previous;
        const char* next;
    } pages[] = {
        {"/tables/0", 0, 50, nullptr, "/tables/0?page=2"},
        {"/tables/0?page=2", 50, 50, "/tables/0?page=1", "/tables/0?page=3"},
        {"/tables/0?page=3", 100, 21, "/tables/0?page=2", nullptr},
    };
    for (const auto& page : pages) {
        const std::vector<std::string> parts = PageOf(page.path);
        EXPECT_TRUE(HasSearchBox(parts)) << page.path;
        EXPECT_EQ(RowsOf(parts), ranked(page.first, page.count)) << page.path;
        std::string previous, next;
        for (const auto& link : PartsOf(parts, "link")) {
            if (link[0] == "prev") previous = link[1];
            if (link[0] == "next") next = link[1];
        }
        EXPECT_EQ(previous, page.previous ? page.previous : "") << page.path;
        EXPECT_EQ(next, page.next ? page.next : "") << page.path;
    }
    EXPECT_EQ(RowsOf(PageOf("/tables/2")), std::vector<std::string>{}) << "a difficulty without runs is empty";

    // PageParts flattens JSON into "key=value" strings, "#" marking a list's length; page 2 starts
    // at rank 51.
    const std::vector<std::string> json = PageOf("/api/tables/0?page=2", "json");
    for (const char* line : {"table=0", "page=2", "pages=3", "runs#=50", "runs.0.rank=51", "runs.49.rank=100",
                             "runs.0.time=2026-12-13T10:00:05Z"})
        EXPECT_NE(std::find(json.begin(), json.end(), line), json.end()) << line;
    // expected[50] is "name score"; the name is the text before its space.
    EXPECT_NE(std::find(json.begin(), json.end(), "runs.0.name=" + expected[50].substr(0, expected[50].find(' '))),
              json.end());

    // Unknown pages answer 404 in the pages' look; the game's paths keep their own page.
    for (const char* path : {"/tables/0?page=4", "/tables/0?page=0", "/tables/0?page=x", "/tables/7", "/nothing",
                             "/players/Nobody", "/tables/"}) {
        const std::vector<std::string> missing = PageOf(path, "html", 404);
        EXPECT_TRUE(HasSearchBox(missing)) << path;
    }
    for (const char* path : {"/api/tables/0?page=4", "/api/players/Nobody"}) {
        const httplib::Result answer = GetPage(server_.Port, path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404) << path;
        EXPECT_EQ(PageParts(answer->body, "json").at(0).rfind("error=", 0), 0u) << path;
    }
    // The request's page value is percent-encoded markup; the 404 page must show it escaped.
    const httplib::Result echoed = GetPage(server_.Port, "/tables/0?page=%3Cb%3E");
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->status, 404);
    EXPECT_NE(echoed->body.find("page &lt;b&gt; of"), std::string::npos) << "what the request said is escaped too";
    // Paths under /pointbox keep the game's answer, the empty-table body, rather than an HTML 404.
    const httplib::Result game = GetPage(server_.Port, "/pointbox/nothing");
    ASSERT_TRUE(game);
    EXPECT_NE(game->body.find("<HEAD>"), std::string::npos) << "the game still reads an unknown path as no table";
}

TEST_P(ScoreServerTest, NamesAreEscapedAndReadAsUtf8) {
    if (!PythonRuns()) GTEST_SKIP() << "python3 is needed to parse the pages";
    // Ampersand, quotes and angle brackets, all of which must be escaped in the HTML.
    const std::string marked = "A&B \"q\" <i>x</i>";
    const std::string zoe = "Zo\xEB";  // as the game keeps it, in Latin-1
    StoreRuns({{266, WebRun(marked, 300)},
               {266, WebRun(zoe, 200)},
               {266, WebRun("O'Neil", 100)},
               {266, WebRun(zoe, 50)},
               {266, WebRun(zoe, 70, 2)}});
    // A Latin-1 name through the game's own login and submission.
    LogIn("Bj\xF6rn", "acorn");
    EXPECT_EQ(RequestLogin(LoginInput()).substr(0, 8), "Welcome!");
    // The run's typed name "typed" is replaced by the checked name.
    EXPECT_EQ(SubmitScore(SubmissionInput(WebRun("typed", 250))), "Stored");

    const httplib::Result front = GetPage(server_.Port, "/");
    ASSERT_TRUE(front);
    EXPECT_NE(front->body.find("A&amp;B &quot;q&quot; &lt;i&gt;x&lt;/i&gt;"), std::string::npos);
    EXPECT_NE(front->body.find("O&#39;Neil"), std::string::npos);
    EXPECT_EQ(front->body.find("<i>"), std::string::npos);
    // The Latin-1 byte 0xEB must never stand alone in the page; the name must be written as UTF-8.
    EXPECT_EQ(front->body.find('\xEB'), std::string::npos) << "no Latin-1 byte alone";
    const std::vector<std::string> parts = PageOf("/");
    // Five rows of table 0, then table 2's single row, which starts again at rank 1.
    EXPECT_EQ(RowsOf(parts), (std::vector<std::string>{"1 " + marked + " 300", "2 Bj\xC3\xB6rn 250",
                                                       "3 Zo\xC3\xAB 200", "4 O'Neil 100", "5 Zo\xC3\xAB 50",
                                                       "1 Zo\xC3\xAB 70"}));
    std::string markedLink;
    for (const auto& link : PartsOf(parts, "link"))
        if (link[2] == marked) markedLink = link[1];
    // The player link is the name percent-encoded byte by byte.
    EXPECT_EQ(markedLink, "/players/A%26B%20%22q%22%20%3Ci%3Ex%3C%2Fi%3E");
    const std::vector<std::string> marks = PageOf(markedLink);
    ASSERT_FALSE(PartsOf(marks, "h1").empty());
    EXPECT_EQ(PartsOf(marks, "h1")[0][0], marked);

    // Zoë's page: her best run in each table, two above and two below it.
    const std::vector<std::string> player = PageOf("/players/Zo%C3%AB");
    EXPECT_EQ(RowsOf(player), (std::vector<std::string>{"1 " + marked + " 300", "2 Bj\xC3\xB6rn 250",
                                                        "3 Zo\xC3\xAB 200", "4 O'Neil 100", "5 Zo\xC3\xAB 50",
                                                        "1 Zo\xC3\xAB 70"}));
    const auto rows = PartsOf(player, "row");
    ASSERT_EQ(rows.size(), 6u);
    // Only her best run carries the "me" mark; her 50 in the same table does not.
    EXPECT_EQ(rows[2].back(), "me");
    EXPECT_EQ(rows[4].back(), "") << "her other run is not her best";
    // The search box's answer, read raw: httplib's client decodes a Location.
    const std::string search = SendToServer(
        server_.Port, "GET /players?name=Zo%C3%AB HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(AnswerStatus(search), 303);
    EXPECT_NE(search.find("Location: /players/Zo%C3%AB\r\n"), std::string::npos) << search;

    const std::vector<std::string> json = PageOf("/api/players/Zo%C3%AB", "json");
    for (const std::string& line : std::vector<std::string>{"name=Zo\xC3\xAB", "tables#=2", "tables.0.table=0", "tables.0.rank=3", "tables.0.score=200",
          "tables.0.above#=2", "tables.0.above.0.name=" + marked, "tables.0.below.1.name=Zo\xC3\xAB",
          "tables.1.table=2", "tables.1.rank=1", "tables.1.above#=0"})
        EXPECT_NE(std::find(json.begin(), json.end(), line), json.end()) << line;
}

TEST_P(ScoreServerTest, PagesCarryAnETagAndAnswer304WhileUnchanged) {
    StoreRuns({{266, WebRun("Hazel", 10)}});
    for (const char* path : {"/", "/tables/0", "/players/Hazel", "/api/tables/0", "/api/players/Hazel"}) {
        const httplib::Result first = GetPage(server_.Port, path);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status, 200) << path;
        const std::string tag = first->get_header_value("ETag");
        // Sixteen characters between two quotes make the 18.
        EXPECT_EQ(tag.size(), 18u) << path << ": a quoted tag";
        EXPECT_EQ(first->get_header_value("Cache-Control"), "max-age=10") << path;
        // The tag sent back must give 304 with an empty body; an unrelated tag must still give
        // 200.
        const httplib::Result again = GetPage(server_.Port, path, {{"If-None-Match", tag}});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 304) << path;
        EXPECT_EQ(again->body, "") << path;
        const httplib::Result other = GetPage(server_.Port, path, {{"If-None-Match", "\"0000000000000000\""}});
        ASSERT_TRUE(other);
        EXPECT_EQ(other->status, 200) << path;
    }
    // A new run changes the page once the server's kept copy is out of date
    // (PAGES_KEEP_MS); asked again every 100 ms for at most 10 s.
    const std::string before = GetPage(server_.Port, "/")->get_header_value("ETag");
    EXPECT_EQ(SubmitScore(SubmissionInput(WebRun("Hazel", 20))), "Stored");
    int status = 304;
    std::string tag, body;
    // Asks again every 100 ms, at most 100 times (10 seconds), until the answer is no longer 304.
    for (int k = 0; k < 100 && status == 304; k++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const httplib::Result changed = GetPage(server_.Port, "/", {{"If-None-Match", before}});
        ASSERT_TRUE(changed);
        status = changed->status;
        tag = changed->get_header_value("ETag");
        body = changed->body;
    }
    EXPECT_EQ(status, 200) << "a new run changes the page";
    EXPECT_NE(tag, before);
    // The new score 20 appears as a cell's whole text in the changed page.
    EXPECT_NE(body.find(">20<"), std::string::npos);
}

// The command line's failures: one line on stderr and a non-zero status.
TEST(ScoreServerCommandLine, FailuresSayWhyInOneLine) {
    // Keeps one server running so that its port is taken and the first case cannot listen there.
    ScoreServerProcess busy = StartScoreServer(SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db", ScratchFolder::Of("busy.db")});
    ASSERT_GT(busy.Pid, 0) << busy.Output;
    const std::string busyAddress = "127.0.0.1:" + std::to_string(busy.Port);
    std::filesystem::create_directories(ScratchFolder::Of("a-folder"));
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--listen", busyAddress, "--db", ScratchFolder::Of("other.db")}, "cannot listen on"},
        {{"--listen", "127.0.0.1:0", "--db", ScratchFolder::Of("no-such-folder/scores.db")}, "cannot open the database"},
        {{"--listen", "127.0.0.1:0", "--db", ScratchFolder::Of("a-folder")}, "cannot open the database"},
        {{"--listen", "127.0.0.1", "--db", ScratchFolder::Of("x.db")}, "has no port"},
        {{"--motd", ScratchFolder::Of("no-such.motd")}, "cannot read the message file"},
        {{"--port", "80"}, "unknown option --port"},
        {{"--db"}, "--db needs a value"},
        {{"--listen", "127.0.0.1:0", "--db",
          "postgresql://nobody:secret@/nowhere?password=secret&host=" + ScratchFolder::Of("no-socket")},
         "cannot open the database postgresql:///nowhere?password=...&host="},
        {{"copy", "--from", ScratchFolder::Of("x.db")}, "copy needs --from and --to"},
        {{"backup", "--db", "postgresql:///x", "--out", ScratchFolder::Of("y.db")}, "use pg_dump for PostgreSQL"},
        {{"backup", "--db", ScratchFolder::Of("none.db"), "--out", ScratchFolder::Of("none-copy.db")}, "cannot open"},
        {{"backup", "--listen", "127.0.0.1:0"}, "unknown option --listen"},
        {{"--max-connections", "0"}, "--max-connections takes a whole number from 1 to 1000000, not 0"},
        {{"--connections-per-address", "2.5"}, "takes a whole number"},
        {{"--first-byte-wait", "-1"}, "--first-byte-wait takes seconds above 0"},
        {{"--request-wait", "soon"}, "--request-wait takes seconds above 0"},
        {{"--trust-proxy", "proxy.example"}, "--trust-proxy takes a numeric IPv4 or IPv6 address"},
        {{"backup", "--max-connections", "5"}, "unknown option --max-connections"},
    };
    // Every case must end the process before it listens, print its reason, and print no line feed;
    // StartScoreServer kills and reaps it when no port is found.
    for (const auto& bad : cases) {
        ScoreServerProcess server = StartScoreServer(SHREW_SCORE_SERVER, bad.arguments);
        EXPECT_EQ(server.Pid, -1) << bad.says;
        EXPECT_NE(server.Output.find(bad.says), std::string::npos) << server.Output;
        EXPECT_EQ(server.Output.find('\n'), std::string::npos) << server.Output;
    }
    // The busy server is stopped by hand since this test has no fixture, and it must end with
    // status 0.
    EXPECT_EQ(StopScoreServer(busy), 0);
}

}  // namespace
