// The title screen's Online tab against a pretend score service on a
// loopback port: the login form's errors (a short name sends nothing), the
// focus keys, a login with its message lines, the table fetched into the
// online records, at most one submission of the best local run per fetch,
// and a held "Refresh Scores" that fetches once per click.
#include "title_world.h"

#include "frame/settings_panel.h"
#include "online/online_scores.h"
#include "scores/codec.h"
#include "scores/login.h"

#include "loopback_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Page(const std::string& body) { return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body; }

const std::string NO_TABLE =
    "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html><head><title>No table</title></head></html>";

// A table body of records named Run1.. with the given scores.
std::string TableOf(const std::vector<int>& scores) {
    std::string body;
    for (size_t i = 0; i < scores.size(); i++) {
        body += std::to_string(scores[i]) + "|Run" + std::to_string(i + 1) + "|3|" + std::to_string(1000 + i) +
                "|0|0|0|0\n";
        body += "1|2|3|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1\n";
    }
    return Page(body);
}

// What the pretend service answers, by request, and how: at once, never,
// or a byte now and then.
struct Service {
    std::string login = Page("Welcome!|Hello there\nSecond line");
    std::string table = TableOf({});
    PeerReply::Kind loginKind = PeerReply::ANSWER;
    PeerReply::Kind tableKind = PeerReply::ANSWER;
};

PeerReply Serve(const Service& service, const std::string& request) {
    if (request.find("/pointbox/login.php") != std::string::npos) return {service.loginKind, service.login};
    if (request.find("/pointbox/tables/") != std::string::npos) return {service.tableKind, service.table};
    return {PeerReply::ANSWER, Page("Stored")};
}

int Count(const std::vector<std::string>& requests, const std::string& part) {
    int n = 0;
    for (const std::string& r : requests) n += r.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// A pointer move to a point of the 1280 x 960 virtual area on the 800 x 600 display.
TInputEvent PointAt(int x, int y) { return {0, INPUT_MOUSE_MOVE, 0, x * 800.0f / 1280.0f, y * 600.0f / 960.0f, 0}; }
TInputEvent ButtonDown() { return {0, INPUT_MOUSE_DOWN, 1, 0, 0, 0}; }
TInputEvent ButtonUp() { return {0, INPUT_MOUSE_UP, 1, 0, 0, 0}; }
TInputEvent Typed(char c) { return {0, INPUT_CHAR, static_cast<unsigned char>(c), 0, 0, 0}; }

// The panel at rest on the 800-wide display: x 860, 415 wide; the virtual height is 960.
constexpr int PANEL_X = 860;
constexpr int PANEL_WIDTH = 415;
const TInputEvent AT_LOGIN = PointAt(PANEL_X + 150, 960 - 15);
const TInputEvent AT_NAME = PointAt(PANEL_X + 100, 960 - 105);
const TInputEvent AT_REFRESH = PointAt(PANEL_X + 200, 145);

std::vector<int> Focus;
void WatchFocus() {
    const size_t passes = Log.tabs.size();
    WatchPass();
    if (Log.tabs.size() != passes) Focus.push_back(Login.ActiveField);
}

class OnlineTab : public TitleWorld {
protected:
    void SetUp() override {
        TitleWorld::SetUp();
        Online = OnlineState{};
        Login.OnlineEnabled = 1;
        Online.ServerHost = "127.0.0.1";
        Online.ServerPort = peer.Port();
        Login.UserName = "Shrew";
        Login.UserPassword = "burrow";
        Focus.clear();
        SetHeadlessFlipWatch(WatchFocus);
        // Short bounds, so a server that does not answer costs the test little.
        savedLimits = NetLimits();
        TNetLimits limits;
        limits.connectMs = 1000;
        limits.idleMs = 300;
        limits.totalMs = 900;
        SetNetLimits(limits);
    }
    void TearDown() override {
        SetNetLimits(savedLimits);
        Online = OnlineState{};
        TitleWorld::TearDown();
    }

    // The log's line about a request that got no answer.
    std::string NoAnswerLine(int port, const std::string& request, const std::string& why) const {
        return "\tNo answer from the score server 127.0.0.1:" + std::to_string(port) + " to the " + request + " : " +
               why;
    }
    bool Logged(const std::string& line) const {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The Online tab chosen after pass 1; the panel rests from pass 32 on.
    void ShowOnlineTab() {
        Log.afterPass[1] = {Press(KEY_2)};
        Log.afterPass[2] = {Release(KEY_2)};
    }
    // A click at a point after pass `pass`, let go `held` passes later.
    void ClickAfter(int pass, const TInputEvent& at, int held = 1) {
        Log.afterPass[pass].push_back(at);
        Log.afterPass[pass + 1].push_back(ButtonDown());
        Log.afterPass[pass + 1 + held].push_back(ButtonUp());
    }
    // A local run on Easy, so there is a best record to submit.
    static void AddLocalRun(int score) {
        Scores run;
        run.Score = score;
        run.Name = "Local";
        run.Timestamp = 5000;
        ScoreFile.LocalScores.push_back(run);
    }

    Service service;
    LoopbackPeer peer{[this](const std::string& request) { return Serve(service, request); }};
    TNetLimits savedLimits;
};

TEST_F(OnlineTab, ALoginShowsTheMessageLinesFetchesTheTableAndSubmitsTheBestRunOnce) {
    service.table = TableOf({300, 200, 100});
    AddLocalRun(500);
    ShowOnlineTab();
    ClickAfter(40, AT_LOGIN);
    RunTitle(60);

    const std::vector<std::string> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], "GET //pointbox/login.php?week=266&input=" + LoginInput() +
                               " HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: TarnThttp/1.0\n\n\r\n");
    EXPECT_EQ(requests[1].rfind("GET //pointbox/tables/266/0.txt HTTP/1.0\n", 0), 0u);
    ASSERT_TRUE(Hiscores.BestRecord.has_value());
    EXPECT_EQ(requests[2].rfind("GET //pointbox/scores.php?Week=266&Input=" + SubmissionInput(*Hiscores.BestRecord) +
                                    " HTTP/1.0\n",
                                0),
              0u);

    EXPECT_TRUE(Online.LoggedIn);
    ASSERT_EQ(Online.MotdCount, 2);
    ASSERT_FALSE(Texts("Hello there").empty());
    EXPECT_EQ(Texts("Hello there").back().y, 170);
    EXPECT_EQ(Texts("Second line").back().y, 190);
    EXPECT_FALSE(Texts("Refresh Scores").empty());

    // The table's runs are online runs of Easy, shown in the panel.
    ASSERT_EQ(ScoreFile.OnlineScores.size(), 3u);
    for (const Scores& run : ScoreFile.OnlineScores) EXPECT_EQ(run.GameMode, -1);
    EXPECT_FALSE(Texts("Run1").empty());
    EXPECT_EQ(Online.RefreshState, REFRESH_IDLE);
}

// The form's error line says what went wrong: a short field (nothing sent),
// a wrong password, or a server that gave no answer, which the log names
// with its reason. A button held for 30 passes sends one login.
TEST_F(OnlineTab, TheFormsErrorLineTellsWhatWentWrongAndAHeldClickSendsOneLogin) {
    constexpr const char* NO_ANSWER = "No answer from the score server";
    const struct {
        const char* what;
        const char* name;
        const char* password;
        PeerReply::Kind kind;
        std::string login;
        bool closedPort;
        int held;  // passes the button is held
        const char* error;
        size_t requests;
        const char* why;  // the log's reason; "" when the server answered
    } cases[] = {
        {"short name", "a", "burrow", PeerReply::ANSWER, "", false, 1, "USERNAME TOO SHORT", 0, ""},
        {"short password", "Shrew", "abc", PeerReply::ANSWER, "", false, 1, "PASSWORD TOO SHORT", 0, ""},
        {"wrong password", "Shrew", "burrow", PeerReply::ANSWER, Page("WRONG PASSWORD"), false, 30,
         "WRONG PASSWORD", 1, ""},
        // Only the two success texts log in; the server's own words are never shown.
        {"another answer", "Shrew", "burrow", PeerReply::ANSWER, Page("Password Incorrect|go away"), false, 1,
         "WRONG PASSWORD", 1, ""},
        {"never answers", "Shrew", "burrow", PeerReply::SILENT, "", false, 30, NO_ANSWER, 1, "no byte for 300 ms"},
        {"trickles bytes", "Shrew", "burrow", PeerReply::TRICKLE, "", false, 1, NO_ANSWER, 1, "out of time"},
        {"answers no HTTP", "Shrew", "burrow", PeerReply::ANSWER, "Password Correct|hi", false, 1, NO_ANSWER, 1,
         "no HTTP answer"},
        {"nothing listens", "Shrew", "burrow", PeerReply::ANSWER, "", true, 1, NO_ANSWER, 0, "Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Login.UserName = c.name;
        Login.UserPassword = c.password;
        service.login = c.login;
        service.loginKind = c.kind;
        if (c.closedPort) Online.ServerPort = LoopbackPeer::ClosedPort();
        const size_t before = peer.Requests().size();
        ShowOnlineTab();
        ClickAfter(40, AT_LOGIN, c.held);
        RunTitle(44 + c.held);
        EXPECT_FALSE(Online.LoggedIn);
        EXPECT_TRUE(Online.LoginFailed);
        ASSERT_FALSE(Texts(c.error).empty());
        EXPECT_EQ(Texts(c.error).back().r, 255);
        EXPECT_EQ(Texts(c.error).back().g, 0);
        EXPECT_EQ(peer.Requests().size() - before, c.requests);
        if (c.why[0] != '\0') {
            EXPECT_TRUE(Texts("WRONG PASSWORD").empty());
            EXPECT_TRUE(Logged(NoAnswerLine(Online.ServerPort, "login", c.why)));
        }
    }
}

// The table's fetch and the submission after it share one budget: a table
// that trickles in takes all of it, and the best run is not sent after it.
TEST_F(OnlineTab, ARefreshsRequestsEndWithinOneBudget) {
    service.tableKind = PeerReply::TRICKLE;
    Scores best;
    best.Score = 500;
    best.Name = "Local";
    Hiscores.BestRecord = best;
    Online.LoggedIn = true;
    Online.RefreshState = REFRESH_FETCH_DUE;
    OnlineTabContent(PANEL_X, PANEL_WIDTH, {});
    EXPECT_EQ(Count(peer.Requests(), "/pointbox/tables/"), 1);
    EXPECT_EQ(Count(peer.Requests(), "/pointbox/scores.php"), 0);
    EXPECT_TRUE(ScoreFile.OnlineScores.empty());
    EXPECT_TRUE(Logged(NoAnswerLine(peer.Port(), "table 0", "out of time")));
    EXPECT_TRUE(Logged(NoAnswerLine(peer.Port(), "submission", "out of time")));
    EXPECT_EQ(Online.RefreshState, REFRESH_IDLE);
}

TEST_F(OnlineTab, TabAndTheArrowsMoveBetweenTheFieldsAndReturnLeavesThem) {
    Login.UserName = "";
    ShowOnlineTab();
    ClickAfter(40, AT_NAME);
    Log.afterPass[45] = {Typed('a'), Typed('-')};
    Log.afterPass[46] = {Press(KEY_TAB), Release(KEY_TAB)};
    Log.afterPass[48] = {Press(KEY_TAB), Release(KEY_TAB)};
    Log.afterPass[50] = {Press(KEY_DOWN), Release(KEY_DOWN)};
    Log.afterPass[52] = {Press(KEY_UP), Release(KEY_UP)};
    Log.afterPass[54] = {Press(KEY_RETURN), Release(KEY_RETURN)};
    RunTitle(60);

    ASSERT_GE(Focus.size(), 56u);
    // Focus[n] is the focus after pass n + 1; the click lands in pass 42.
    EXPECT_EQ(Focus[41], 1);
    EXPECT_EQ(Focus[46], 2);
    EXPECT_EQ(Focus[48], 1);
    EXPECT_EQ(Focus[50], 2);
    EXPECT_EQ(Focus[52], 1);
    EXPECT_EQ(Focus[54], 0);
    // Typed into the name, then made fit for the service.
    EXPECT_EQ(Login.UserName, "a_");
    // Tab in a field moves the focus and leaves the settings panel shut.
    EXPECT_EQ(Panel.SettingsOpen, 0);
}

TEST_F(OnlineTab, AHeldRefreshFetchesOnceUntilLetGo) {
    service.table = TableOf({300});
    ShowOnlineTab();
    ClickAfter(40, AT_LOGIN);
    // Held over "Refresh Scores" for ten passes, then clicked once more.
    Log.afterPass[50] = {AT_REFRESH};
    Log.afterPass[51] = {ButtonDown()};
    Log.afterPass[61] = {ButtonUp()};
    ClickAfter(65, AT_REFRESH);
    RunTitle(75);
    // The login's own fetch, one for the held button and one for the click.
    EXPECT_EQ(Count(peer.Requests(), "/pointbox/tables/"), 3);
    EXPECT_EQ(ScoreFile.OnlineScores.size(), 1u);
}

// The fetch on its own, without the title screen: what it keeps and when it submits.
TEST_F(OnlineTab, AFetchSubmitsTheBestRunOnlyWhenItWouldEnterTheTable) {
    std::vector<int> full;
    for (int i = 0; i < ONLINE_TABLE_RECORDS; i++) full.push_back(1000 - i);
    const struct {
        const char* what;
        std::string table;
        int best;  // 0: no local run
        size_t records;
        int submissions;
    } cases[] = {
        {"best above every run", TableOf({300, 200, 100}), 500, 3, 1},
        {"best below every run of a short table", TableOf({300, 200, 100}), 50, 3, 1},
        {"best below every run of a full table", TableOf(full), 50, 30, 0},
        {"best inside a full table", TableOf(full), 985, 30, 1},
        {"no table yet", NO_TABLE, 500, 0, 1},
        {"no table and no local run", NO_TABLE, 0, 0, 0},
        {"a table and no local run", TableOf({300}), 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.table = c.table;
        ScoreFile.OnlineScores.clear();
        Hiscores.BestRecord.reset();
        if (c.best > 0) {
            Scores best;
            best.Score = c.best;
            best.Name = "Local";
            Hiscores.BestRecord = best;
        }
        Online.LoggedIn = true;
        Online.RefreshState = REFRESH_FETCH_DUE;
        Online.SubmissionCount = 0;
        const size_t before = peer.Requests().size();
        OnlineTabContent(PANEL_X, PANEL_WIDTH, {});
        std::vector<std::string> requests = peer.Requests();
        requests.erase(requests.begin(), requests.begin() + static_cast<long>(before));
        EXPECT_EQ(ScoreFile.OnlineScores.size(), c.records);
        EXPECT_EQ(Count(requests, "/pointbox/scores.php"), c.submissions);
        EXPECT_EQ(Online.RefreshState, REFRESH_IDLE);  // the button is not held
    }
}

TEST_F(OnlineTab, ALoginKeepsTheFirstNineteenMessageLines) {
    std::string lines;
    for (int i = 1; i <= 25; i++) lines += "  line " + std::to_string(i) + "\n";
    service.login = Page("Password Correct|" + lines);
    AttemptLogin();
    EXPECT_TRUE(Online.LoggedIn);
    EXPECT_EQ(Online.RefreshState, REFRESH_REQUESTED);
    ASSERT_EQ(Online.MotdCount, ONLINE_MOTD_MAX);
    EXPECT_EQ(Online.MotdLines[1], "line 1");
    EXPECT_EQ(Online.MotdLines[19], "line 19");
}

// A line of blanks or control bytes is a spacer, kept empty and drawn as
// nothing; only a line that arrives empty ends the message.
TEST_F(OnlineTab, ABlankLookingMessageLineIsASpacerAndAnEmptyOneEndsTheMessage) {
    const char answer[] = "Welcome!|first\n \x01\0\r\nthird\n\nafter the end";
    ReadLoginAnswer(std::string(answer, sizeof answer - 1));
    ASSERT_EQ(Online.MotdCount, 3);
    EXPECT_EQ(Online.MotdLines[1], "first");
    EXPECT_EQ(Online.MotdLines[2], "");
    EXPECT_EQ(Online.MotdLines[3], "third");
}

TEST_F(OnlineTab, AnUnreachableServerFailsTheLoginAndTheFetchReadsNothing) {
    Online.ServerPort = LoopbackPeer::ClosedPort();
    AttemptLogin();
    EXPECT_FALSE(Online.LoggedIn);
    EXPECT_TRUE(Online.LoginFailed);
    ScoreFile.OnlineScores.clear();
    Online.RefreshState = REFRESH_FETCH_DUE;
    OnlineTabContent(PANEL_X, PANEL_WIDTH, {});
    EXPECT_TRUE(ScoreFile.OnlineScores.empty());
}

TEST(OnlineScores, TheBodyLiesBetweenTheFirstBlankLineAndTheNext) {
    const struct {
        std::string text;
        std::string body;
    } cases[] = {
        {"HTTP/1.0 200 OK\nX: y\n\nabc", "abc"},
        {"head\n\nbody\nmore\n\ntail", "body\nmore"},
        {"head\n\nbody\n\ntail\n\nagain", "bodyagain"},
        {"no blank line", ""},
        {"", ""},
        {"\n\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResponseBody(c.text), c.body) << c.text;
}

TEST(OnlineScores, TheRecordTextAndTheInputsCarryTheRunAndTheLogin) {
    Scores run;
    run.Score = 1234;
    run.Name = "Ann";
    run.Badges = 5;
    run.Timestamp = 99;
    run.Level = 1;
    run.GameMode = 2;
    run.GameFlags = 3;
    run.Quit = 1;
    run.Best[1] = 7;
    run.Best[30] = 1;
    const std::string text = RecordText(run);
    EXPECT_EQ(text, "1234|Ann|5|99|1|2|3|1|" + SCORE_BEST_SEPARATOR + "|7|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1");

    Login = LoginState{};
    Login.UserName = "Shrew";
    Login.UserPassword = "burrow";
    const std::string outer = Unscramble(SubmissionInput(run), "");
    EXPECT_EQ(GetField(outer, "|", 1), "Shrew");
    EXPECT_EQ(Unscramble(GetField(outer, "|", 2), Login.CredentialKey), "Shrew|burrow");
    EXPECT_EQ(outer.substr(outer.find('|', outer.find('|') + 1) + 1), text);
    EXPECT_EQ(Unscramble(LoginInput(), ""), "Shrew|" + GetField(outer, "|", 2));
    EXPECT_EQ(LoginInput().find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(OnlineScores, ATableBodyGivesItsRunsAsOnlineRuns) {
    const std::string body =
        "500|  Zed |-3|42|1|2|0|1\n"
        "1|-2|3\n"
        "no bar here\n"
        "skipped too\n"
        "7|Amy|0|0|0|2147483647|0|0\n";
    const std::vector<Scores> runs = ParseOnlineTable(body);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Score, 500);
    EXPECT_EQ(runs[0].Name, "Zed");
    EXPECT_EQ(runs[0].Badges, 3);
    EXPECT_EQ(runs[0].Timestamp, 42);
    EXPECT_EQ(runs[0].Level, 1);
    EXPECT_EQ(runs[0].GameMode, -3);
    EXPECT_EQ(runs[0].Quit, 1);
    EXPECT_EQ(runs[0].Best[2], 2);
    EXPECT_EQ(runs[0].Best[4], 0);
    // The largest mode a server could send still gives a negative mode.
    EXPECT_LT(runs[1].GameMode, 0);
    EXPECT_EQ(runs[1].Best[1], 0);
}

}  // namespace
