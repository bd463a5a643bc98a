// The score server end to end: the real program on a free loopback port with
// a database of its own, sent the game client's exact request bytes. Logins
// register and check, runs fill their tables best first, bad input is
// refused with a 4xx and stores nothing, failures are limited per name, a
// kill -9 loses no acknowledged run, and the command line fails clearly.
#include "scores/codec.h"
#include "scores/login.h"
#include "scores/score_file.h"
#include "tests/scratch_folder.h"
#include "tests/score_server_process.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace {

// The body the client takes: after the first blank line, up to the next.
std::string BodyOf(const std::string& answer) {
    const size_t start = answer.find("\r\n\r\n");
    return start == std::string::npos ? "" : answer.substr(start + 4);
}

std::string InnerCredentials(const std::string& name, const std::string& password) {
    return Scramble(name + "|" + password, Login.CredentialKey);
}

std::string LoginInputOf(const std::string& name, const std::string& password) {
    return Scramble(name + "|" + InnerCredentials(name, password), "");
}

// A record text with every field given; Best values all `best`.
std::string RunTextOf(const std::string& score, const std::string& mode = "0", const std::string& level = "0",
                      const std::string& quit = "0", const std::string& best = "0", const std::string& timestamp = "500") {
    std::string text = score + "|Player|0|" + timestamp + "|" + level + "|" + mode + "|0|" + quit + "|" +
                       SCORE_BEST_SEPARATOR + "|";
    for (int k = 1; k <= 30; k++) text += (k > 1 ? "|" : "") + best;
    return text;
}

std::string SubmissionInputOf(const std::string& name, const std::string& password, const std::string& runText) {
    return Scramble(name + "|" + InnerCredentials(name, password) + "|" + runText, "");
}

std::string LoginPath(const std::string& input) { return "/pointbox/login.php?week=266&input=" + input; }
std::string SubmissionPath(const std::string& input) { return "/pointbox/scores.php?Week=266&Input=" + input; }
std::string TablePath(int table) { return "/pointbox/tables/266/" + std::to_string(table) + ".txt"; }

class ScoreServerTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        database_ = ScratchFolder::Of(test + ".db");
        const std::string motd = ScratchFolder::Of(test + ".motd");
        std::ofstream(motd) << "First line\r\n\r\n  Second line  \n";
        Start({"--listen", "127.0.0.1:0", "--db", database_, "--motd", motd});
    }
    void TearDown() override {
        if (server_.Pid >= 0) {
            EXPECT_EQ(StopScoreServer(server_), 0) << "SIGTERM ends the server with status 0";
        }
    }

    void Start(const std::vector<std::string>& arguments) {
        server_ = StartScoreServer(SHREW_SCORE_SERVER, arguments);
        ASSERT_GT(server_.Pid, 0) << server_.Output;
    }

    std::string Get(const std::string& path) { return SendToServer(server_.Port, ClientRequestBytes(path)); }

    ScoreServerProcess server_;
    std::string database_;
};

TEST_F(ScoreServerTest, ANewNameRegistersAndThenNeedsItsPassword) {
    const std::string first = Get(LoginPath(LoginInputOf("Hazel", "acorn")));
    EXPECT_EQ(AnswerStatus(first), 200);
    EXPECT_EQ(BodyOf(first), "Welcome!|First line\nSecond line\n") << "message lines trimmed, the empty one skipped";
    EXPECT_EQ(BodyOf(Get(LoginPath(LoginInputOf("Hazel", "acorn")))), "Password Correct|First line\nSecond line\n");
    // Twice: the second check of a known name goes through the remembered digest.
    EXPECT_EQ(BodyOf(Get(LoginPath(LoginInputOf("Hazel", "acorn")))).substr(0, 16), "Password Correct");
    const std::string wrong = Get(LoginPath(LoginInputOf("Hazel", "acorns")));
    EXPECT_EQ(AnswerStatus(wrong), 403);
    EXPECT_EQ(BodyOf(wrong), "WRONG PASSWORD\n");
    EXPECT_EQ(BodyOf(Get(LoginPath(LoginInputOf("Bramble", "abc")))), "WRONG PASSWORD\n")
        << "a new name needs a password of four characters";
    EXPECT_EQ(BodyOf(Get(LoginPath(LoginInputOf("Bramble", "abcd")))).substr(0, 8), "Welcome!");
}

TEST_F(ScoreServerTest, RunsFillTheirTableBestFirstAndADuplicateIsStoredOnce) {
    const std::string scores[] = {"700", "1500", "300"};
    for (const std::string& score : scores)
        EXPECT_EQ(BodyOf(Get(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf(score))))), "Stored\n");
    EXPECT_EQ(BodyOf(Get(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf("1500"))))), "Stored already\n");
    // Hard on level 1: table 2 + 100.
    Get(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf("900", "2", "1"))));

    std::string zeros;
    for (int k = 1; k <= 30; k++) zeros += k > 1 ? "|0" : "0";
    const std::string table = Get(TablePath(0));
    EXPECT_EQ(AnswerStatus(table), 200);
    EXPECT_EQ(BodyOf(table), "1500|Hazel|0|500|0|0|0|0\n" + zeros + "\n700|Hazel|0|500|0|0|0|0\n" + zeros +
                                 "\n300|Hazel|0|500|0|0|0|0\n" + zeros + "\n")
        << "the checked name, not the one typed after the run";
    EXPECT_EQ(BodyOf(Get(TablePath(102))), "900|Hazel|0|500|1|2|0|0\n" + zeros + "\n");
    const std::string none = Get(TablePath(1));
    EXPECT_NE(BodyOf(none).find("<HEAD>"), std::string::npos);
    EXPECT_NE(BodyOf(SendToServer(server_.Port, ClientRequestBytes("/pointbox/tables/265/0.txt"))).find("<HEAD>"),
              std::string::npos)
        << "another week has no table";
}

TEST_F(ScoreServerTest, ATableKeepsTheBestThirtyRuns) {
    for (int score = 1; score <= 32; score++)
        Get(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf(std::to_string(score)))));
    const std::string body = BodyOf(Get(TablePath(0)));
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 60);
    EXPECT_EQ(body.substr(0, 3), "32|");
    EXPECT_NE(body.find("\n3|Hazel"), std::string::npos);
    EXPECT_EQ(body.find("\n2|Hazel"), std::string::npos);
    EXPECT_EQ(body.find("\n\n"), std::string::npos) << "no blank line inside the body";
}

TEST_F(ScoreServerTest, BadInputIsRefusedAndStoresNothing) {
    const std::string good = SubmissionInputOf("Hazel", "acorn", RunTextOf("100"));
    std::string damaged = good;
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
    const std::string outerWithBar = Scramble("Ha|zel|" + InnerCredentials("Ha|zel", "acorn") + "|" + RunTextOf("100"), "");
    const std::string layersDisagree = Scramble("Hazel|" + InnerCredentials("Hazle", "acorn") + "|" + RunTextOf("100"), "");
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"not hexadecimal", ClientRequestBytes(SubmissionPath(good.substr(0, 40) + "G" + good.substr(41))), 400},
        {"lower-case hexadecimal", ClientRequestBytes(SubmissionPath("0a" + good.substr(2))), 400},
        {"odd length", ClientRequestBytes(SubmissionPath(good.substr(1))), 400},
        {"failed checksum", ClientRequestBytes(SubmissionPath(damaged)), 400},
        {"wrong week", ClientRequestBytes("/pointbox/scores.php?Week=265&Input=" + good), 400},
        {"no input", ClientRequestBytes("/pointbox/scores.php?Week=266"), 400},
        {"login keys on a submission", ClientRequestBytes("/pointbox/scores.php?week=266&input=" + good), 400},
        {"negative score", ClientRequestBytes(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf("-1")))), 400},
        {"score too large",
         ClientRequestBytes(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf("2147483648")))), 400},
        {"game mode 3", ClientRequestBytes(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf("1", "3")))), 400},
        {"level 10",
         ClientRequestBytes(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf("1", "0", "10")))), 400},
        {"quit 2",
         ClientRequestBytes(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf("1", "0", "0", "2")))), 400},
        {"negative best",
         ClientRequestBytes(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf("1", "0", "0", "0", "-5")))),
         400},
        {"timestamp not a number",
         ClientRequestBytes(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf("1", "0", "0", "0", "0", "x")))),
         400},
        {"a field short", ClientRequestBytes(SubmissionPath(SubmissionInputOf("Hazel", "acorn", "1|Player|0|500|0|0|0"))),
         400},
        {"a name with a bar", ClientRequestBytes(SubmissionPath(outerWithBar)), 400},
        {"a name with a line break",
         ClientRequestBytes(SubmissionPath(SubmissionInputOf("Haz\nel", "acorn", RunTextOf("100")))), 400},
        {"names of the layers disagree", ClientRequestBytes(SubmissionPath(layersDisagree)), 400},
        {"a login with a record", ClientRequestBytes(LoginPath(good)), 400},
        {"request line over 8 KiB", ClientRequestBytes(SubmissionPath(good + std::string(8200, '0'))), 414},
        {"head over 8 KiB", "GET " + SubmissionPath(good) + " HTTP/1.0\n" + std::string(9000, 'X') + ": y\n\n", 431},
        {"many header lines over 8 KiB",
         "GET " + SubmissionPath(good) + " HTTP/1.0\n" + [] {
             std::string lines;
             for (int k = 0; k < 1000; k++) lines += "X-Line: y\n";
             return lines;
         }() + "\n",
         431},
    };
    for (const auto& bad : cases) {
        const std::string answer = SendToServer(server_.Port, bad.request);
        EXPECT_EQ(AnswerStatus(answer), bad.status) << bad.what << ": " << answer;
        EXPECT_EQ(BodyOf(answer).find("\n\n"), std::string::npos) << bad.what;
    }
    EXPECT_NE(BodyOf(Get(TablePath(0))).find("<HEAD>"), std::string::npos) << "no bad submission was stored";
    EXPECT_EQ(BodyOf(Get(LoginPath(LoginInputOf("Hazel", "other")))).substr(0, 8), "Welcome!")
        << "no bad submission registered its name";
}

TEST_F(ScoreServerTest, FailedLoginsAreLimitedPerName) {
    Get(LoginPath(LoginInputOf("Hazel", "acorn")));
    for (int k = 0; k < 5; k++) EXPECT_EQ(AnswerStatus(Get(LoginPath(LoginInputOf("Hazel", "guess")))), 403);
    const std::string limited = Get(LoginPath(LoginInputOf("Hazel", "acorn")));
    EXPECT_EQ(AnswerStatus(limited), 429) << "even the right password waits";
    EXPECT_NE(limited.find("Retry-After: "), std::string::npos);
    EXPECT_EQ(AnswerStatus(Get(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf("5"))))), 429);
    EXPECT_EQ(BodyOf(Get(LoginPath(LoginInputOf("Bramble", "abcd")))).substr(0, 8), "Welcome!") << "another name";
}

// Submissions from one thread while the server is killed: every run the
// server acknowledged is in the database, which opens and checks whole.
TEST_F(ScoreServerTest, AKillLosesNoAcknowledgedRun) {
    std::atomic<bool> stop{false};
    std::atomic<int> count{0};
    std::vector<int> acknowledged;
    std::thread submitter([&] {
        for (int score = 1; !stop; score++) {
            const std::string answer = Get(SubmissionPath(SubmissionInputOf("Hazel", "acorn", RunTextOf(std::to_string(score)))));
            if (BodyOf(answer) != "Stored\n") continue;
            acknowledged.push_back(score);
            count++;
        }
    });
    // Some runs in, then the kill while more are under way.
    while (count < 20) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(StopScoreServer(server_, SIGKILL), -1);
    stop = true;
    submitter.join();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    std::set<int> stored;
    sqlite3_stmt* runs = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT score FROM runs", -1, &runs, nullptr), SQLITE_OK);
    while (sqlite3_step(runs) == SQLITE_ROW) stored.insert(sqlite3_column_int(runs, 0));
    sqlite3_finalize(runs);
    sqlite3_close(db);
    for (const int score : acknowledged) EXPECT_TRUE(stored.count(score)) << "run " << score << " was acknowledged";

    // And the server starts again on it.
    Start({"--listen", "127.0.0.1:0", "--db", database_});
    const std::string best = std::to_string(*stored.rbegin()) + "|";
    EXPECT_EQ(BodyOf(Get(TablePath(0))).substr(0, best.size()), best);
}

// The command line's failures: one line on stderr and a non-zero status.
TEST(ScoreServerCommandLine, FailuresSayWhyInOneLine) {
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
    };
    for (const auto& bad : cases) {
        ScoreServerProcess server = StartScoreServer(SHREW_SCORE_SERVER, bad.arguments);
        EXPECT_EQ(server.Pid, -1) << bad.says;
        EXPECT_NE(server.Output.find(bad.says), std::string::npos) << server.Output;
        EXPECT_EQ(server.Output.find('\n'), std::string::npos) << server.Output;
    }
    EXPECT_EQ(StopScoreServer(busy), 0);
}

}  // namespace
