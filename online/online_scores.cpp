// The online score service and the title screen's Online tab. Every request
// opens one connection to the server named on the command line, sends one
// GET and reads the answer until the server closes; the media layer bounds
// every wait, and a refresh's two requests share one budget. A request that
// got no answer is logged with its reason and never read as a wrong
// password. The tab logs in, shows the service's message lines, fetches the
// shown difficulty's table and submits the player's best local run for it
// when that run would enter the table: at most one submission per fetch.
#include "online/online_scores.h"

#include "audio/sound_effects.h"
#include "controls/text_field.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/debug_log.h"
#include "frame/game_info.h"
#include "media/media.h"
#include "online/http_client.h"
#include "scores/codec.h"
#include "scores/hiscores.h"
#include "scores/login.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string_view>

OnlineState Online;

namespace {

constexpr const char* WRONG_PASSWORD = "WRONG PASSWORD";
constexpr const char* NO_ANSWER = "No answer from the score server";

// The login form's field rectangles, relative to the panel's x and the
// virtual height: x offset, distance above the bottom, width, height.
struct FieldBox {
    int dx;
    int up;
    int width;
    int height;
};
constexpr FieldBox NAME_BOX = {20, 120, 200, 30};
constexpr FieldBox PASSWORD_BOX = {20, 60, 200, 30};
constexpr FieldBox LOGIN_BOX = {50, 30, 200, 30};
// The logged-in view's "Refresh Scores" strip starts this far down.
constexpr int REFRESH_Y = 120;

bool CredentialsTooShort() {
    return static_cast<int>(Login.UserName.size()) < ONLINE_MIN_CREDENTIAL ||
           static_cast<int>(Login.UserPassword.size()) < ONLINE_MIN_CREDENTIAL;
}

// One request: a connection to the server, one GET, its body. A request that
// got no answer gives no body, and the log says which request and why.
std::string Request(const std::string& path, const std::string& what) {
    Thttp http;
    http.port = Online.ServerPort;
    std::string response;
    if (http.Open(Online.ServerHost, 0) == 1) response = http.Get(path);
    http.Close();
    Online.RequestFailure = http.failure;
    if (http.failure.empty()) return ResponseBody(response);
    LogLine("\tNo answer from the score server " + Online.ServerHost + ":" + std::to_string(Online.ServerPort) +
            " to the " + what + " : " + http.failure);
    return "";
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsOnlineFilter(const Scores& record, const OnlineFilter& filter) {
    return record.GameMode == -(filter.difficulty + 1) && record.Level == filter.level &&
           record.GameFlags == filter.flags;
}

void SubmitBest() {
    Online.SubmissionCount++;
    SubmitScore(SubmissionInput(*Hiscores.BestRecord));
    if (Online.RequestFailure.empty()) LogLine("\tBest run sent : " + std::to_string(Hiscores.BestRecord->Score));
}

// Fetches the shown difficulty's table into OnlineScores, and submits the
// best local run when it would enter the table: it scores at least as much
// as one of the table's runs, the table is not full, or there is no table yet.
void FetchOnlineTable(const OnlineFilter& filter) {
    PlaySound(ONLINE_SOUND, 0.5f, 1, 0);
    // The fetch and the submission after it hold the game together no longer
    // than one request may on its own.
    BeginNetBudget(NetLimits().totalMs);
    const int64_t n = TableNumber(filter.difficulty, filter.level, filter.flags);
    const std::string body = FetchTable(std::to_string(n));
    if (Upper(body).find("<HEAD>") != std::string::npos) {
        LogLine("\tOnline table " + std::to_string(n) + " : none yet");
        if (Hiscores.BestRecord) SubmitBest();
    } else {
        const std::vector<Scores> records = ParseOnlineTable(body);
        for (const Scores& record : records) {
            ScoreFile.OnlineScores.push_back(record);
            if (Hiscores.BestRecord && Hiscores.BestRecord->Score >= record.Score && Online.SubmissionCount == 0)
                SubmitBest();
        }
        if (Online.SubmissionCount == 0 && static_cast<int>(records.size()) < ONLINE_TABLE_RECORDS &&
            Hiscores.BestRecord)
            SubmitBest();
        SortScores(ScoreFile.LocalScores);
        SortScores(ScoreFile.OnlineScores);
        LogLine("\tOnline table " + std::to_string(n) + " : " + std::to_string(records.size()) + " runs");
    }
    EndNetBudget();
    PlaySound(ONLINE_SOUND, 1, 1, 0);
    Online.RefreshState = REFRESH_FETCHED;
}

// The cursor of a field: a blink of its own when unfocused, a faster one
// when focused; the password field blinks in the opposite phase.
std::string Cursor(bool focused, bool oppositePhase) {
    const auto now = static_cast<uint32_t>(Millis());
    const bool on = focused ? now % 500 >= 250 : now % 750 >= 325;
    return on != oppositePhase ? "_" : "";
}

// One text field of the form: label, text, focus by click, typing.
void LoginField(int x, int height, const char* label, const FieldBox& box, int focus, std::string& text,
                bool hidden) {
    SelectFont(1, 2);
    SetColourAlpha(0, 180, 255);
    PrintText(x + 10, height - box.up - 30, label, 0, 0);
    SelectFont(1, 3);
    const bool focused = Login.ActiveField == focus;
    if (focused) SetColourAlpha(100, 255, 100);
    else SetColourAlpha(255, 255, 0);
    const std::string cursor = Cursor(focused, hidden);
    const bool over = MouseOver(x + box.dx, height - box.up, box.width, box.height);
    if (over) {
        SetColourAlpha(100, 255, 255);
        if (MouseIsDown(1)) {
            Login.ActiveField = focus;
            FlushInput();
        }
    }
    const std::string shown = hidden ? std::string(text.size(), '*') : text;
    PrintText(x + box.dx, height - box.up, shown + cursor, 0, 0);
    if (Login.ActiveField == focus) {
        text = EditLine(text);
        if (MouseIsDown(1) && !over) Login.ActiveField = 0;
    }
}

void LoginForm(int x) {
    const int height = Display.VirtualHeight;
    SelectFont(1, 3);
    SetColourAlpha(255, 255, 255);
    PrintText(x + 10, height - 542, "If you're new..", 0, 0);
    PrintText(x + 30, height - 512, "Use a new name,", 0, 0);
    PrintText(x + 30, height - 482, "and you'll be registered.", 0, 0);
    SetColourAlpha(255, 255, 180);
    PrintText(x + 10, height - 422, "If you're returning..", 0, 0);
    PrintText(x + 30, height - 392, "Simply log back in.", 0, 0);
    SetColourAlpha(180, 255, 255);
    PrintText(x + 10, height - 332, "Use a password that's", 0, 0);
    PrintText(x + 30, height - 302, "easy to remember!!", 0, 0);

    if (Online.LoginFailed) {
        SetColourAlpha(255, 0, 0);
        const char* error = static_cast<int>(Login.UserName.size()) < ONLINE_MIN_CREDENTIAL       ? "USERNAME TOO SHORT"
                            : static_cast<int>(Login.UserPassword.size()) < ONLINE_MIN_CREDENTIAL ? "PASSWORD TOO SHORT"
                            : Online.LoginUnanswered                                               ? NO_ANSWER
                                                                                                   : WRONG_PASSWORD;
        PrintText(x + 10, height - 242, error, 0, 0);
    }

    if (Login.ActiveField != Online.PreviousFocus) {
        Online.PreviousFocus = Login.ActiveField;
        PlaySound(ONLINE_SOUND, 1, 1, 0);
    }

    LoginField(x, height, "Username", NAME_BOX, 1, Login.UserName, false);
    LoginField(x, height, "Password", PASSWORD_BOX, 2, Login.UserPassword, true);

    SelectFont(1, 2);
    SetColourAlpha(255, 180, 0);
    if (MouseOver(x + LOGIN_BOX.dx, height - LOGIN_BOX.up, LOGIN_BOX.width, LOGIN_BOX.height)) {
        SetColourAlpha(0, 255, 255);
        // One attempt per press: a held button would send a login every pass
        // and, with a mistyped password, lock the name out on the server.
        if (MouseIsDown(1) && !Online.LoginLatch) {
            Online.LoginLatch = true;
            AttemptLogin();
        }
    }
    if (!MouseIsDown(1)) Online.LoginLatch = false;
    PrintText(x + 70, height - LOGIN_BOX.up, "Login", 0, 0);

    // Presses are taken once: Tab in the name field moves on and stops there.
    if (Login.ActiveField != 0 && KeyHitCount(KEY_RETURN) > 0) Login.ActiveField = 0;
    if (Login.ActiveField == 1 && (KeyHitCount(KEY_DOWN) > 0 || KeyHitCount(KEY_TAB) > 0)) Login.ActiveField = 2;
    else if (Login.ActiveField == 2 && (KeyHitCount(KEY_UP) > 0 || KeyHitCount(KEY_TAB) > 0)) Login.ActiveField = 1;
}

void LoggedInView(int x, int width) {
    SelectFont(1, 4);
    SetColourAlpha(255, 255, 255);
    if (MouseOver(x, REFRESH_Y, width, 50)) {
        SetColourAlpha(0, 255, 255);
        if (MouseIsDown(1) && Online.RefreshState == REFRESH_IDLE) Online.RefreshState = REFRESH_REQUESTED;
    }
    PrintText(x + width / 2, REFRESH_Y, "Refresh Scores", 1, 0);
    SetColourAlpha(180, 180, 180);
    SelectFont(1, 2);
    for (int i = 1; i <= Online.MotdCount; i++)
        if (!Online.MotdLines[static_cast<size_t>(i)].empty())
            PrintText(x + 10, 150 + 20 * i, Online.MotdLines[static_cast<size_t>(i)], 0, 0);
}

}  // namespace

void SanitiseCredentials() {
    for (std::string* text : {&Login.UserName, &Login.UserPassword})
        for (char& c : *text)
            if (CREDENTIAL_BAD_CHARS.find(c) != std::string_view::npos) c = '_';
}

std::string LoginInput() {
    const std::string inner = Scramble(Login.UserName + "|" + Login.UserPassword, Login.CredentialKey);
    return Scramble(Login.UserName + "|" + inner, "");
}

std::string SubmissionInput(const Scores& record) {
    const std::string inner = Scramble(Login.UserName + "|" + Login.UserPassword, Login.CredentialKey);
    return Scramble(Login.UserName + "|" + inner + "|" + RecordText(record), "");
}

std::string RequestLogin(const std::string& input) {
    SanitiseCredentials();
    Online.RequestFailure.clear();
    if (CredentialsTooShort()) return WRONG_PASSWORD;
    return Request("/pointbox/login.php?week=" + std::to_string(GameInfo.WeekNumber) + "&input=" + input, "login");
}

std::string SubmitScore(const std::string& input) {
    SanitiseCredentials();
    Online.RequestFailure.clear();
    if (CredentialsTooShort()) return WRONG_PASSWORD;
    return Request("/pointbox/scores.php?Week=" + std::to_string(GameInfo.WeekNumber) + "&Input=" + input,
                   "submission");
}

std::string FetchTable(const std::string& n) {
    SanitiseCredentials();
    return Request("/pointbox/tables/" + std::to_string(GameInfo.WeekNumber) + "/" + n + ".txt", "table " + n);
}

std::string ResponseBody(const std::string& text) {
    std::string body;
    bool copying = false;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\n') {
            copying = !copying;
            i += 2;
        }
        if (copying && i < text.size()) body += text[i];
    }
    return body;
}

std::vector<Scores> ParseOnlineTable(const std::string& body) {
    const std::vector<std::string> lines = GetFields(body, "\n");
    auto line = [&lines](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(FIELD_END); };
    std::vector<Scores> records;
    for (size_t k = 1; k <= ONLINE_TABLE_RECORDS; k++) {
        const std::string recordLine = line(2 * k - 1);
        if (recordLine.find('|') == std::string::npos) continue;
        Scores record = RecordFromFields(recordLine, line(2 * k));
        // Online runs keep their difficulty as -(mode + 1); the largest mode
        // a server could send stays a negative number.
        record.GameMode = -(std::min(record.GameMode, std::numeric_limits<int32_t>::max() - 1) + 1);
        records.push_back(record);
    }
    return records;
}

void AttemptLogin() {
    ReadLoginAnswer(RequestLogin(LoginInput()));
    Online.LoginUnanswered = Online.LoginFailed && !Online.RequestFailure.empty();
}

void ReadLoginAnswer(const std::string& response) {
    Online.LoginFailed = true;
    Online.RefreshState = REFRESH_IDLE;
    if (response.rfind("Password Correct", 0) != 0 && response.rfind("Welcome!", 0) != 0) return;
    Online.LoggedIn = true;
    Online.LoginFailed = false;
    Online.RefreshState = REFRESH_REQUESTED;
    // The lines up to the first empty one; the first 19 are kept.
    Online.MotdCount = 0;
    for (const std::string& messageLine : GetFields(GetField(response, "|", 2), "\n")) {
        if (messageLine.empty() || messageLine == FIELD_END) break;
        if (Online.MotdCount < ONLINE_MOTD_MAX)
            Online.MotdLines[static_cast<size_t>(++Online.MotdCount)] = Trim(messageLine);
    }
    LogLine("\tLogged in to " + Online.ServerHost + ":" + std::to_string(Online.ServerPort) + " as " +
            Login.UserName + ", " + std::to_string(Online.MotdCount) + " message lines");
}

void OnlineTabContent(int panelX, int panelWidth, const OnlineFilter& filter) {
    if (Online.LoggedIn) LoggedInView(panelX, panelWidth);
    else LoginForm(panelX);
    if (Online.RefreshState == REFRESH_FETCH_DUE) FetchOnlineTable(filter);
    if (Online.RefreshState == REFRESH_FETCHED && !MouseIsDown(1)) {
        Online.RefreshState = REFRESH_IDLE;
        Online.SubmissionCount = 0;
    }
}

void OnlineAfterTabs(int panelX, int panelWidth, const OnlineFilter& filter, bool tabShown) {
    if (!Online.LoggedIn) return;
    SetColourAlpha(255, 255, 255);
    const int mode = -(filter.difficulty + 1);
    RankScores(ScoreFile.OnlineScores, mode, filter.level, filter.flags);
    if (tabShown) {
        DrawScoreTable(ScoreFile.OnlineScores, panelX, panelWidth, mode, filter.level, filter.flags);
        PruneShownScores(ScoreFile.OnlineScores, mode, filter.level, filter.flags);
    }
    if (Online.RefreshState != REFRESH_REQUESTED) return;
    std::erase_if(ScoreFile.OnlineScores, [&filter](const Scores& record) { return IsOnlineFilter(record, filter); });
    Online.RefreshState = REFRESH_FETCH_DUE;
}
