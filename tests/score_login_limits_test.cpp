// The login limits under attack: what an attacker's requests can and cannot
// do to other players, on a real server (SQLite) reached from several
// loopback addresses, and the limits' counts in the store itself.
#include "scores/codec.h"
#include "scores/login.h"
#include "server/score_logins.h"
#include "server/score_requests.h"
#include "server/score_store.h"
#include "tests/scratch_folder.h"
#include "tests/score_server_process.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The player's address and the attacker's.
const char* const PLAYER = "127.0.0.2";
const char* const ATTACKER = "127.0.0.3";

Scores RunOf(int64_t score) {
    Scores run;
    run.Score = score;
    run.Timestamp = 1765620005;
    return run;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A request for `path` in the client's bytes with `headers` (each ending in LF) added.
std::string WithHeaders(const std::string& path, const std::string& headers) {
    std::string bytes = ClientRequestBytes(path);
    return bytes.insert(bytes.find("\n") + 1, headers);
}

class LoginLimitsTest : public testing::Test {
protected:
    void TearDown() override {
        if (server_.Pid >= 0) {
            EXPECT_EQ(StopScoreServer(server_), 0);
        }
    }
    void Start(const std::vector<std::string>& more = {}) {
        database_ = ScratchFolder::Of(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".db");
        std::vector<std::string> arguments = {"--listen", "127.0.0.1:0", "--db", database_};
        arguments.insert(arguments.end(), more.begin(), more.end());
        server_ = StartScoreServer(SHREW_SCORE_SERVER, arguments);
        ASSERT_GT(server_.Pid, 0) << server_.Output;
    }
    int Status(const std::string& path, const char* from) { return AnswerStatus(SendToServer(server_.Port, ClientRequestBytes(path), from)); }
    std::string Body(const std::string& path, const char* from) {
        return AnswerBody(SendToServer(server_.Port, ClientRequestBytes(path), from));
    }

    ScoreServerProcess server_;
    std::string database_;
};

// Guesses at a player's password from one address hold back that address,
// for that name; the owner, elsewhere, logs in and submits as always, and a
// name the attacker tried cheaply can still be registered by someone else.
TEST_F(LoginLimitsTest, GuessesFromOneAddressNeverLockOutTheOwner) {
    Start();
    EXPECT_EQ(Body(LoginPathOf("Hazel", "acorn"), PLAYER).substr(0, 8), "Welcome!");
    for (int k = 0; k < 5; k++) EXPECT_EQ(Status(LoginPathOf("Hazel", "guess" + std::to_string(k)), ATTACKER), 403);
    const std::string refused = SendToServer(server_.Port, ClientRequestBytes(LoginPathOf("Hazel", "acorn")), ATTACKER);
    EXPECT_EQ(AnswerStatus(refused), 429) << "even the right password, from the guessing address";
    EXPECT_NE(refused.find("Retry-After: "), std::string::npos);
    EXPECT_EQ(Body(LoginPathOf("Hazel", "acorn"), PLAYER).substr(0, 16), "Password Correct");
    EXPECT_EQ(Body(SubmissionPathOf("Hazel", "acorn", RunOf(700)), PLAYER), "Stored\n");

    for (int k = 0; k < 5; k++) EXPECT_EQ(Status(LoginPathOf("Newcomer", "abc"), ATTACKER), 403);
    EXPECT_EQ(Body(LoginPathOf("Newcomer", "abcd"), PLAYER).substr(0, 8), "Welcome!")
        << "cheap failures on a free name keep no one from registering it";

    // Far past the name's ceiling, guessed from everywhere: an address that
    // guessed waits, the owner's does not.
    ASSERT_EQ(OpenScoreStore(database_), "");
    const int64_t bucket = NowMs() / LOGIN_FAILURE_BUCKET_MS;
    const int64_t expires = (bucket + LOGIN_FAILURE_BUCKETS) * LOGIN_FAILURE_BUCKET_MS;
    for (int k = 0; k < LOGIN_FAILURES_PER_NAME; k++)
        ASSERT_EQ(AddLimitHits({"name|Hazel"}, bucket, expires, 1), STORE_DONE);
    ASSERT_EQ(AddLimitHits({"pair|127.0.0.4|Hazel"}, bucket, expires, 1), STORE_DONE);
    CloseScoreStore();
    EXPECT_EQ(Status(LoginPathOf("Hazel", "acorn"), "127.0.0.4"), 429);
    EXPECT_EQ(Body(LoginPathOf("Hazel", "acorn"), PLAYER).substr(0, 16), "Password Correct");
}

// 120 wrong passwords at once from one address: at most five are hashed
// (each attempt is counted before its hash), the rest are refused at once,
// and the player is answered meanwhile.
TEST_F(LoginLimitsTest, ABurstOfGuessesAtOnceIsCountedBeforeItIsHashed) {
    // Every guess reaches the check: no cap on the attacker's connections.
    Start({"--connections-per-address", "1000"});
    EXPECT_EQ(Body(LoginPathOf("Hazel", "acorn"), PLAYER).substr(0, 8), "Welcome!");
    std::vector<int> statuses(120);
    std::vector<std::thread> guessers;
    for (size_t k = 0; k < statuses.size(); k++)
        guessers.emplace_back([&, k] { statuses[k] = Status(LoginPathOf("Hazel", "guess" + std::to_string(k)), ATTACKER); });
    EXPECT_EQ(Body(LoginPathOf("Hazel", "acorn"), PLAYER).substr(0, 16), "Password Correct");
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
TEST_F(LoginLimitsTest, NamesTheGameWouldMisreadAreRefused) {
    Start();
    for (const std::string name : {"<head>", "<HEAD>x", "honest ", " honest", "a>b!", "ab", "semi;colon", "x/y"}) {
        const std::string answer = Body(LoginPathOf(name, "abcd"), PLAYER);
        EXPECT_EQ(answer.rfind("WRONG PASSWORD: this name cannot be registered: ", 0), 0u) << name << ": " << answer;
    }
    EXPECT_EQ(Body(LoginPathOf("honest", "abcd"), PLAYER).substr(0, 8), "Welcome!");
    EXPECT_EQ(Body(LoginPathOf("Zo\xEB Q.", "abcd"), PLAYER).substr(0, 8), "Welcome!") << "Latin-1 letters and inner spaces are the game's own";

    ASSERT_EQ(OpenScoreStore(database_), "");
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    ASSERT_EQ(sodium_init() < 0, false);
    ASSERT_EQ(crypto_pwhash_str(hash.data(), "abcd", 4, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE), 0);
    ASSERT_EQ(AddPlayer("<old>", hash.data(), 1), STORE_DONE);
    CloseScoreStore();
    EXPECT_EQ(Body(LoginPathOf("<old>", "abcd"), PLAYER).substr(0, 16), "Password Correct");
}

// Registrations are counted per client address: the connection's, or the
// one a trusted proxy names in X-Forwarded-For. The header of a connection
// from anywhere else is ignored.
TEST_F(LoginLimitsTest, RegistrationsAreLimitedPerAddressBehindATrustedProxy) {
    Start({"--registrations-per-hour", "2", "--trust-proxy", PLAYER});
    auto registerAs = [&](const std::string& name, const char* from, const std::string& forwarded) {
        const std::string headers = forwarded.empty() ? "" : "X-Forwarded-For: " + forwarded + "\n";
        return AnswerStatus(SendToServer(server_.Port, WithHeaders(LoginPathOf(name, "abcd"), headers), from));
    };
    // Untrusted: each forged header is ignored, the address is counted.
    EXPECT_EQ(registerAs("Forger1", ATTACKER, "10.0.0.1"), 200);
    EXPECT_EQ(registerAs("Forger2", ATTACKER, "10.0.0.2"), 200);
    const std::string refused = SendToServer(
        server_.Port, WithHeaders(LoginPathOf("Forger3", "abcd"), "X-Forwarded-For: 10.0.0.3\n"), ATTACKER);
    EXPECT_EQ(AnswerStatus(refused), 429);
    EXPECT_NE(AnswerBody(refused).find("too many new names from this address"), std::string::npos) << refused;
    // Through the proxy: each client its own count; a chain's rightmost
    // address the proxy did not add itself is the client.
    EXPECT_EQ(registerAs("Proxied1", PLAYER, "10.0.0.1"), 200);
    EXPECT_EQ(registerAs("Proxied2", PLAYER, "10.0.0.9, 10.0.0.1"), 200);
    EXPECT_EQ(registerAs("Proxied3", PLAYER, "10.0.0.1"), 429);
    EXPECT_EQ(registerAs("Proxied4", PLAYER, "10.0.0.5"), 200);
    EXPECT_EQ(registerAs("Proxied5", PLAYER, "10.0.0.1, 127.0.0.2"), 429) << "the proxy's own hop is skipped";
}

// A flood of cheap failures (made-up names, short passwords) from one address
// and from a thousand: the counts the store keeps stay a few rows an address,
// each check reads a handful of them, and other clients are answered as always.
TEST(LoginLimitsStore, ACheapFloodKeepsTheCountsBounded) {
    ASSERT_GE(sodium_init(), 0);
    StartLogins();
    ASSERT_EQ(OpenScoreStore(ScratchFolder::Of("flood.db")), "");
    const int64_t nowMs = NowMs();
    int wrong = 0;
    int limited = 0;
    for (int k = 0; k < 100000; k++) {
        const std::string address = k < 50000 ? ATTACKER : "10.0." + std::to_string(k % 1000 / 250) + "." + std::to_string(k % 250);
        const LoginResult result = CheckLogin({"ghost" + std::to_string(k), "abc"}, address, nowMs + k / 100).Result;
        wrong += result == LOGIN_WRONG ? 1 : 0;
        limited += result == LOGIN_ADDRESS_LIMITED ? 1 : 0;
    }
    EXPECT_EQ(wrong + limited, 100000);
    EXPECT_LE(wrong, 1001 * LOGIN_FAILURES_PER_ADDRESS) << "each address fails a few times, then waits";
    int64_t buckets = 0;
    ASSERT_EQ(CountLimitBuckets(buckets), STORE_DONE);
    EXPECT_LE(buckets, 1001 * LOGIN_FAILURE_BUCKETS) << "a few buckets an address, however many failures";
    EXPECT_EQ(CheckLogin({"Hazel", "acorn"}, PLAYER, nowMs + 1000).Result, LOGIN_REGISTERED);
    EXPECT_EQ(CheckLogin({"Hazel", "acorn"}, PLAYER, nowMs + 1000).Result, LOGIN_KNOWN);
    CloseScoreStore();
}

// The client's address behind proxies, case by case.
TEST(LoginLimitsStore, TheClientAddressIsTheRightmostUntrustedHop) {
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
    for (const auto& c : cases) EXPECT_EQ(ForwardedClient(c.peer, c.forwarded, trusted), c.client) << c.peer << " / " << c.forwarded;
}

}  // namespace
