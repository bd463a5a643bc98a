// The online score service: the login and submission requests, the table
// files and what the title screen's Online tab shows of them. Requests travel
// as GETs whose query holds only scrambled hex; the service registers a new
// name on its first login.
#pragma once

#include "scores/login.h"
#include "scores/score_file.h"

#include <array>
#include <string>
#include <vector>

constexpr int ONLINE_MOTD_SLOTS = 20;  // slots 1..19 in use
constexpr int ONLINE_MOTD_MAX = ONLINE_MOTD_SLOTS - 1;
constexpr int ONLINE_TABLE_RECORDS = 30;
constexpr int ONLINE_MIN_CREDENTIAL = CREDENTIAL_MIN;
constexpr int ONLINE_DEFAULT_PORT = 80;
constexpr int ONLINE_SOUND = 99;

// Refresh of the shown difficulty's online table.
constexpr int REFRESH_IDLE = 0;
constexpr int REFRESH_REQUESTED = 1;
constexpr int REFRESH_FETCH_DUE = 2;
constexpr int REFRESH_FETCHED = 3;  // waits until mouse button 1 is let go

struct OnlineState {
    // The score server, named on the command line.
    std::string ServerHost;
    int ServerPort = ONLINE_DEFAULT_PORT;
    // The service's message lines from the last login, slots 1..MotdCount.
    std::array<std::string, ONLINE_MOTD_SLOTS> MotdLines{};
    int MotdCount = 0;
    // A login succeeded; there is no logout, so it lasts for the run.
    bool LoggedIn = false;
    // The last login attempt failed: the form shows its error line.
    bool LoginFailed = false;
    // The last login got no answer at all (no connection, a time-out, no
    // HTTP answer): the error line says so instead of blaming the password.
    bool LoginUnanswered = false;
    // Why the last request got no answer; "" when it got one.
    std::string RequestFailure;
    int RefreshState = REFRESH_IDLE;
    // Submissions since RefreshState last returned to idle: one per fetch.
    int SubmissionCount = 0;
    // Login.ActiveField as the form last saw it; a change clicks.
    int PreviousFocus = 0;
    // Mouse button 1 has not been let go since it pressed Login: one press
    // sends one login, however many passes it is held.
    bool LoginLatch = false;
};

extern OnlineState Online;

// Replaces the characters the service cannot take in UserName and
// UserPassword by "_".
void SanitiseCredentials();

// The scrambled inputs of a login and of a submission of `record`.
std::string LoginInput();
std::string SubmissionInput(const Scores& record);

// The three requests; each answers the response's body ("" when the server
// gave no answer, with the reason in Online.RequestFailure and the log).
// Login and submission send nothing and answer "WRONG PASSWORD" while the
// user name or password is shorter than 4.
std::string RequestLogin(const std::string& input);
std::string SubmitScore(const std::string& input);
std::string FetchTable(const std::string& n);

// The text between the response's first blank line and its next one.
std::string ResponseBody(const std::string& text);

// The records of a table file body, in file order: up to 30 pairs of lines,
// a record line (a line without "|" is skipped) and its best values. Their
// GameMode is -(difficulty + 1), as online records are kept.
std::vector<Scores> ParseOnlineTable(const std::string& body);

// Sends the login and takes the answer: logged in with its message lines and
// a refresh requested, or the form's error line (which tells a server that
// did not answer from a wrong password).
void AttemptLogin();
// The login's answer taken: "Password Correct" or "Welcome!" log in, and
// the message lines after the first "|" are kept up to the first empty one.
void ReadLoginAnswer(const std::string& response);

// The table filter the title screen shows: difficulty, level, game flags.
struct OnlineFilter {
    int difficulty = 0;
    int level = 0;
    int flags = 0;
};

// The Online tab's content for one title pass, when the tab is shown: the
// login form or the logged-in view, then the fetch when one is due.
void OnlineTabContent(int panelX, int panelWidth, const OnlineFilter& filter);
// Every title pass after the tab content, whichever tab is shown: the online
// table (drawn when tabShown) once logged in, and a requested refresh
// clearing the shown difficulty's online records so the next pass fetches.
void OnlineAfterTabs(int panelX, int panelWidth, const OnlineFilter& filter, bool tabShown);
