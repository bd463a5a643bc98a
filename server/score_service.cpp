// The score service's routes. A login answers "Welcome!" for a new player or
// "Password Correct" for a known one, then "|" and the message lines; any
// failed check answers "WRONG PASSWORD". A submission stores the run in the
// table its game mode, level and flags name. A table file lists the best
// runs of a week and table as two lines each; a table without runs answers
// an HTML page, which the client takes for "no table yet". An operator's
// routes: /livez answers while the process runs, /readyz while the database
// answers too, /metrics the figures. Every answer is counted by route and
// status, with its time.
#include "server/score_service.h"

#include "frame/game_info.h"
#include "media/media.h"
#include "server/score_logins.h"
#include "server/score_metrics.h"
#include "server/score_pages.h"
#include "server/score_requests.h"
#include "server/score_store.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

ServiceState Service;

namespace {

const char* const SERVICE_TEXT = "text/plain";
const char* const SERVICE_NO_TABLE_PAGE =
    "<HTML><HEAD><TITLE>No such table</TITLE></HEAD><BODY>No runs in this table yet.</BODY></HTML>\n";
const char* const SERVICE_WRONG_PASSWORD = "WRONG PASSWORD";

// The one path pattern with one or two leading slashes.
std::string Route(const std::string& path) { return "/{1,2}pointbox/" + path; }

void Answer(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body + "\n", SERVICE_TEXT);
}

void BadRequest(httplib::Response& res, const std::string& why) { Answer(res, 400, "Bad request: " + why); }

// The week and input of a request under their keys; false after a 400.
bool ReadParameters(const httplib::Request& req, httplib::Response& res, const char* weekKey, const char* inputKey,
                    std::string& input) {
    if (!req.has_param(weekKey) || !req.has_param(inputKey)) {
        BadRequest(res, std::string("the request needs ") + weekKey + " and " + inputKey);
        return false;
    }
    if (std::string error = CheckWeek(req.get_param_value(weekKey)); !error.empty()) {
        BadRequest(res, error);
        return false;
    }
    input = req.get_param_value(inputKey);
    return true;
}

// A refusal of the limits: 429 with the seconds to wait, for the client's
// message line as for a person.
void TooMany(httplib::Response& res, const LoginCheck& check, const std::string& what) {
    res.set_header("Retry-After", std::to_string(check.RetrySeconds));
    Answer(res, 429, std::string(SERVICE_WRONG_PASSWORD) + ": " + what + "; try again in " +
                         std::to_string(check.RetrySeconds) + " s");
}

// Answers a failed or refused check; true when the credentials passed.
bool Admitted(const httplib::Request& req, const Credentials& login, LoginResult& result, httplib::Response& res) {
    const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // The front gives the client's address: behind a trusted proxy, the one it names.
    const LoginCheck check = CheckLogin(login, req.remote_addr, nowMs);
    result = check.Result;
    switch (check.Result) {
        case LOGIN_REGISTERED:
        case LOGIN_KNOWN: return true;
        case LOGIN_LIMITED: TooMany(res, check, "too many failed logins for this name from this address"); break;
        case LOGIN_ADDRESS_LIMITED: TooMany(res, check, "too many failed logins from this address"); break;
        case LOGIN_REGISTRATIONS_LIMITED: TooMany(res, check, "too many new names from this address"); break;
        case LOGIN_NAME_REFUSED:
            Answer(res, 403, std::string(SERVICE_WRONG_PASSWORD) + ": this name cannot be registered: " + check.Why);
            break;
        case LOGIN_STORE_FAILED:
            std::fprintf(stderr, "shrew-score-server: the database failed while checking a login\n");
            Answer(res, 503, "Service unavailable: the score store failed");
            break;
        case LOGIN_WRONG: Answer(res, 403, SERVICE_WRONG_PASSWORD); break;
    }
    return false;
}

void HandleLogin(const httplib::Request& req, httplib::Response& res) {
    std::string input;
    if (!ReadParameters(req, res, "week", "input", input)) return;
    Credentials login;
    if (std::string error = DecodeLogin(input, login); !error.empty()) return BadRequest(res, error);
    LoginResult result = LOGIN_WRONG;
    if (!Admitted(req, login, result, res)) return;
    std::string body = result == LOGIN_REGISTERED ? "Welcome!|" : "Password Correct|";
    for (size_t k = 0; k < Service.MessageLines.size(); k++) body += (k > 0 ? "\n" : "") + Service.MessageLines[k];
    Answer(res, 200, body);
}

void HandleSubmission(const httplib::Request& req, httplib::Response& res) {
    std::string input;
    if (!ReadParameters(req, res, "Week", "Input", input)) return;
    Submission submission;
    if (std::string error = DecodeSubmission(input, submission); !error.empty()) return BadRequest(res, error);
    LoginResult result = LOGIN_WRONG;
    if (!Admitted(req, submission.Login, result, res)) return;
    // The table shows the name the server checked, not the one typed after the run.
    Scores run = submission.Played;
    run.Name = submission.Login.Name;
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const StoreResult stored = StoreRun(GameInfo.WeekNumber, run, now);
    if (stored == STORE_FAILED) {
        std::fprintf(stderr, "shrew-score-server: the database failed to store a run\n");
        return Answer(res, 503, "Service unavailable: the score store failed");
    }
    Answer(res, 200, stored == STORE_DONE ? "Stored" : "Stored already");
}

void NoTable(httplib::Response& res) {
    res.status = 404;
    res.set_content(SERVICE_NO_TABLE_PAGE, "text/html");
}

void HandleTable(const httplib::Request& req, httplib::Response& res) {
    int64_t week = 0;
    int64_t table = 0;
    const std::string weekText = req.matches[1];
    const std::string tableText = req.matches[2];
    // Nine digits at most, so the numbers fit whatever they are.
    if (weekText.size() > 9 || tableText.size() > 9) return NoTable(res);
    week = std::stoll(weekText);
    table = std::stoll(tableText);
    std::vector<Scores> runs;
    if (BestRuns(week, table, SERVICE_TABLE_RUNS, runs) == STORE_FAILED) {
        std::fprintf(stderr, "shrew-score-server: the database failed to read a table\n");
        return Answer(res, 503, "Service unavailable: the score store failed");
    }
    if (runs.empty()) return NoTable(res);
    std::string body;
    for (const Scores& run : runs) body += TableLines(run);
    res.status = 200;
    res.set_content(body, SERVICE_TEXT);
}

void HandleLive(const httplib::Request&, httplib::Response& res) { Answer(res, 200, "live"); }

void HandleReady(const httplib::Request&, httplib::Response& res) {
    if (StoreReady() == STORE_FAILED) return Answer(res, 503, "not ready: the database does not answer");
    Answer(res, 200, "ready");
}

void HandleMetrics(const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content(MetricsText(StoreConnections()), "text/plain; version=0.0.4");
}

}  // namespace

httplib::Server::Handler CountedRoute(const char* route, void (*handle)(const httplib::Request&, httplib::Response&)) {
    return [route, handle](const httplib::Request& req, httplib::Response& res) {
        const auto start = std::chrono::steady_clock::now();
        handle(req, res);
        CountRequest(route, res.status, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
}

ScoreHttp::ScoreHttp() {
    Get(Route(R"(login\.php)"), CountedRoute("login", HandleLogin));
    Get(Route(R"(scores\.php)"), CountedRoute("submission", HandleSubmission));
    Get(Route(R"(tables/([0-9]+)/([0-9]+)\.txt)"), CountedRoute("table", HandleTable));
    Get("/{1,2}livez", CountedRoute("livez", HandleLive));
    Get("/{1,2}readyz", CountedRoute("readyz", HandleReady));
    Get("/{1,2}metrics", CountedRoute("metrics", HandleMetrics));
    AddPageRoutes(*this);
    // httplib's own refusals (a malformed request line, an unknown path) get
    // a page too, so the client never mistakes one for a table.
    // Outside the game's paths an unknown page gets the pages' look.
    set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        CountRequest("other", res.status, 0);
        const bool game = req.path.find("pointbox/") != std::string::npos;
        if (res.status == 404 && !game) {
            AnswerMissingPage(req, res, "There is no page here.");
        } else if (res.status == 404) {
            NoTable(res);
        } else {
            const std::string status = std::to_string(res.status);
            res.set_content("<HTML><HEAD><TITLE>Error " + status + "</TITLE></HEAD><BODY>The request was refused (" +
                                status + ").</BODY></HTML>\n",
                            "text/html");
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
}

void ScoreHttp::AnswerOne(httplib::Stream& stream) {
    bool closed = false;
    process_request(stream, true, closed, nullptr);
}

std::string ReadMessageLines(const std::string& path) {
    std::error_code error;
    std::ifstream in(path, std::ios::binary);
    if (std::filesystem::is_directory(path, error) || !in) return "cannot read the message file " + path;
    Service.MessageLines.clear();
    std::string line;
    while (std::getline(in, line) && Service.MessageLines.size() < SERVICE_MESSAGE_LINES_MAX) {
        line = Trim(line);
        if (!line.empty()) Service.MessageLines.push_back(line);
    }
    return "";
}
