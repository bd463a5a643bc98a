// The HTTP client on the wire, against a loopback peer: the exact request
// bytes, the response with its line ends turned into LF, the bounds that
// keep a silent, stalling or endless server from holding the program, the
// reason a request got no answer, and a budget shared by several requests.
#include "media/media.h"
#include "media/media_internal.h"
#include "online/http_client.h"

#include "loopback_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

PeerReply Answer(const std::string& bytes) { return {PeerReply::ANSWER, bytes}; }

// Short bounds so a test of them ends quickly; restored afterwards.
class HttpClientBounds : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = NetLimits();
        TNetLimits limits;
        limits.connectMs = 1000;
        limits.idleMs = 300;
        limits.totalMs = 900;
        limits.maxBytes = 65536;
        SetNetLimits(limits);
    }
    void TearDown() override { SetNetLimits(saved_); }

    TNetLimits saved_;
};

// Fetches url from the peer; the seconds it took in `seconds`, and why it
// got no answer in `failure`.
std::string GetFrom(LoopbackPeer& peer, const std::string& url, double& seconds, std::string* failure = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    Thttp http;
    http.port = peer.Port();
    std::string response;
    if (http.Open("127.0.0.1", 0) == 1) response = http.Get(url);
    if (failure) *failure = http.failure;
    http.Close();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return response;
}

}  // namespace

TEST(HttpClient, AGetSendsTheRequestAsWrittenAndReturnsTheAnswerWithLfLineEnds) {
    LoopbackPeer peer([](const std::string&) { return Answer("HTTP/1.0 200 OK\r\nServer: peer\r\n\r\nabc"); });
    double seconds = 0;
    EXPECT_EQ(GetFrom(peer, "/a.txt", seconds), "HTTP/1.0 200 OK\nServer: peer\n\nabc");
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0], "GET //a.txt HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: TarnThttp/1.0\n\n\r\n");
}

TEST(HttpClient, APostSendsItsFormBodyWithItsLength) {
    LoopbackPeer peer([](const std::string&) { return Answer("ok\r\n"); });
    Thttp http;
    http.port = peer.Port();
    ASSERT_EQ(http.Open("localhost", 1), 1);
    // The last line's end is dropped; autoClose closes the connection.
    EXPECT_EQ(http.Post("/f", {"a", "b"}, {"1", "2"}), "ok");
    EXPECT_EQ(http.stream, 0);
    http.Close();
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0],
              "POST //f HTTP/1.0\nHost: localhost\nUser-Agent: TarnThttp/1.0\nContent-Length: 7\n"
              "Content-Type: application/x-www-form-urlencoded\n\na=1&b=2\r\n");
}

TEST(HttpClient, ZeroBytesAndBareCarriageReturnsArriveAsTheServerSentThem) {
    LoopbackPeer peer([](const std::string&) { return Answer(std::string("a\0b\r\nc\rd\n\ne", 11)); });
    double seconds = 0;
    EXPECT_EQ(GetFrom(peer, "/", seconds), std::string("a\0b\ncd\n\ne", 9));
}

TEST_F(HttpClientBounds, ASilentStallingOrEndlessServerEndsTheResponseAtItsBound) {
    struct Case {
        const char* what;
        PeerReply reply;
        size_t minimum;
        size_t maximum;
        const char* failure;
    };
    const Case cases[] = {
        // Nothing ever arrives: the idle bound ends the wait with nothing.
        {"silent", {PeerReply::SILENT, ""}, 0, 0, "no byte for 300 ms"},
        // A byte now and then is never idle long: the total bound ends it.
        {"trickle", {PeerReply::TRICKLE, ""}, 1, 100, "out of time"},
        // Bytes without end: cut at 64 KiB (one line, no LF), and no HTTP.
        {"endless", {PeerReply::ENDLESS, ""}, 65536, 65536, "no HTTP answer"},
        {"closed at once", {PeerReply::ANSWER, ""}, 0, 0, "no HTTP answer"},
        {"answered", {PeerReply::ANSWER, "HTTP/1.0 200 OK\r\n\r\nok"}, 19, 19, ""},
    };
    for (const Case& c : cases) {
        LoopbackPeer peer([&c](const std::string&) { return c.reply; });
        double seconds = 0;
        std::string failure;
        const int pumps = Media.netWaitPumps;
        const std::string response = GetFrom(peer, "/x", seconds, &failure);
        EXPECT_GE(response.size(), c.minimum) << c.what;
        EXPECT_LE(response.size(), c.maximum) << c.what;
        EXPECT_EQ(failure, c.failure) << c.what;
        // The window answers the desktop all through the wait, not only at its end.
        EXPECT_GT(Media.netWaitPumps - pumps, 1) << c.what;
        // The bounds are a second at most here; a client without them would wait for ever.
        EXPECT_LT(seconds, 5.0) << c.what;
    }
}

// Requests made within one budget end by its end together: a stalling
// server takes the whole of it, and the next request is never sent.
TEST_F(HttpClientBounds, RequestsWithinABudgetEndByItsEnd) {
    LoopbackPeer peer([](const std::string&) { return PeerReply{PeerReply::TRICKLE, ""}; });
    BeginNetBudget(NetLimits().totalMs);
    double seconds = 0;
    std::string failure;
    GetFrom(peer, "/first", seconds, &failure);
    EXPECT_EQ(failure, "out of time");
    Thttp http;
    http.port = peer.Port();
    EXPECT_EQ(http.Open("127.0.0.1", 0), 0);
    EXPECT_EQ(http.failure, "out of time");
    http.Close();
    EndNetBudget();
    EXPECT_EQ(peer.Requests().size(), 1u);
    // Without the budget the next request has bounds of its own again.
    EXPECT_EQ(http.Open("127.0.0.1", 0), 1);
    http.Close();
}

TEST(HttpClient, ARefusedOrUnknownServerOpensNothingAndSendsNothing) {
    Thttp http;
    http.port = LoopbackPeer::ClosedPort();
    EXPECT_EQ(http.Open("127.0.0.1", 0), 0);
    EXPECT_EQ(http.stream, 0);
    EXPECT_EQ(http.host, "");
    EXPECT_EQ(http.failure, "Connection refused");
    http.Close();
    http.Close();
    EXPECT_EQ(http.Open("no-such-host.invalid", 0), 0);
    EXPECT_EQ(http.failure, "unknown host");
    http.Close();
    EXPECT_EQ(ResolveHost(""), 0u);
    EXPECT_EQ(ResolveHost("127.0.0.1"), 0x7F000001u);
}

TEST(HttpClient, TheBoundsByDefault) {
    const TNetLimits limits;
    EXPECT_EQ(limits.connectMs, 5000);
    EXPECT_EQ(limits.idleMs, 10000);
    EXPECT_EQ(limits.totalMs, 15000);
    EXPECT_EQ(limits.maxBytes, 65536u);
}

TEST(HttpClient, UrlEncodingKeepsDigitsLettersAndFourMarks) {
    const struct {
        std::string plain;
        std::string encoded;
    } cases[] = {
        {"a b&c", "a%20b%26c"},
        {"x+y", "x+y"},
        {"Az09-._", "Az09-._"},
        {std::string("\xA3\x01", 2), "%A3%01"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Thttp::UrlEncode(c.plain), c.encoded) << c.plain;
        EXPECT_EQ(Thttp::UrlDecode(c.encoded), c.plain) << c.encoded;
    }
    EXPECT_EQ(Thttp::UrlDecode("%41%42"), "AB");
    EXPECT_EQ(Thttp::UrlDecode("a+b"), "a+b");
    // Lower-case digits count as 0; a percent sign too near the end stays.
    EXPECT_EQ(Thttp::UrlDecode("%4a"), "@");
    EXPECT_EQ(Thttp::UrlDecode("x%4"), "x%4");
    EXPECT_EQ(Thttp::UrlDecode("%"), "%");
}
