// The pages and the JSON. Each page is one document with its style inline
// and no script, laid out to fit a phone: the tables take the page's width,
// long names wrap, and the time goes under the date.
#include "server/score_pages.h"

#include "frame/game_info.h"
#include "scores/timestamp_text.h"
#include "server/score_service.h"
#include "server/score_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

// Shared by every worker: Kept and Lock serve the answer cache. Icon is filled once by
// ReadPagesIcon, and while it is empty the pages draw an emblem instead.
PagesState Pages;

namespace {

const char* const PAGE_TYPE = "text/html; charset=utf-8";
const char* const JSON_TYPE = "application/json; charset=utf-8";
// Sent with every good answer of a Kept route, so a browser may reuse that answer for ten seconds
// and then ask again with If-None-Match.
const char* const PAGES_CACHE = "max-age=10";

// The game's sky, meadow and coin colours.
const char* const PAGE_STYLE = R"(
*{box-sizing:border-box}
html{background:#5fb8ff}
body{margin:0;min-height:100vh;font:16px/1.4 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#2b1d0e;
background:linear-gradient(#2d7fd1 0,#5fb8ff 60%,#8fd36a 60%,#5fa83d 100%) fixed}
a{color:#1d4f9a}
header{display:flex;flex-wrap:wrap;align-items:center;justify-content:space-between;gap:.6rem 1rem;
padding:.7rem 1rem;background:#16324f;border-bottom:4px solid #ffd21f}
.brand{display:flex;align-items:center;gap:.6rem;color:#ffd21f;text-decoration:none;font-weight:800;
font-size:1.25rem;letter-spacing:.02em;text-shadow:2px 2px 0 #000}
.brand img,.emblem{width:40px;height:40px;flex:none;image-rendering:pixelated}
.emblem{display:inline-block;border-radius:50%;background:radial-gradient(circle at 35% 35%,#fff3a0,#ffd21f 45%,#c98a00);
box-shadow:inset 0 0 0 3px #7a5200}
form{display:flex;gap:.4rem;flex:1 1 14rem;max-width:22rem}
input{flex:1;min-width:0;font:inherit;padding:.35rem .6rem;border:2px solid #ffd21f;border-radius:6px}
button{font:inherit;font-weight:700;padding:.35rem .8rem;border:0;border-radius:6px;background:#ffd21f;color:#16324f;cursor:pointer}
main{max-width:72rem;margin:0 auto;padding:1rem}
h1{margin:.2rem 0 1rem;color:#fff;text-shadow:2px 2px 0 #16324f;font-size:1.6rem}
.boards{display:grid;gap:1rem;grid-template-columns:repeat(auto-fit,minmax(min(100%,20rem),1fr))}
section{background:#fff8e1;border:3px solid #16324f;border-radius:10px;padding:.6rem .7rem;box-shadow:4px 4px 0 rgba(0,0,0,.25);min-width:0}
h2{margin:.1rem 0 .5rem;font-size:1.2rem;display:flex;justify-content:space-between;gap:.5rem;flex-wrap:wrap}
h2 a{font-size:.85rem;font-weight:600}
table{width:100%;border-collapse:collapse;table-layout:fixed}
th,td{padding:.25rem .35rem;text-align:left;vertical-align:top}
th{font-size:.8rem;text-transform:uppercase;color:#6b4e16;border-bottom:2px solid #e0c070}
tbody tr:nth-child(even){background:#fdeebd}
tr.me{background:#ffd21f!important;font-weight:700}
.rank{width:3.2em;text-align:right}
.score{width:5.5em;text-align:right;font-variant-numeric:tabular-nums}
.when{width:7.2em;font-size:.85rem;font-variant-numeric:tabular-nums;white-space:nowrap}
.when span{display:block;color:#6b4e16}
.name{overflow-wrap:anywhere;word-break:break-word}
.pager{display:flex;justify-content:space-between;gap:1rem;margin:.8rem 0 0;font-weight:700}
.empty{color:#6b4e16;font-style:italic}
footer{max-width:72rem;margin:0 auto;padding:0 1rem 1.5rem;color:#16324f;font-size:.85rem}
@media (max-width:600px){.score{width:4.6em}h1{font-size:1.3rem}}
)";

int64_t Week() { return GameInfo.WeekNumber; }

std::string GameTitle() { return GameInfo.TitleLine1 + " " + GameInfo.TitleLine2; }

// A table's title: its difficulty, with its level and flags when it has them.
std::string TableTitle(int64_t table) {
    // A table number packs three fields into decimal digits: the two lowest digits are the
    // difficulty, the hundreds digit is the level, and the rest are the flags. Table 2305 gives
    // mode 5, level 3 and flags 2, so its title reads like "<entry 5>, level 3, flags 2".
    const int64_t mode = table % 100;
    const int64_t level = table / 100 % 10;
    const int64_t flags = table / 1000;
    // A mode past the game's entry names has no difficulty name, so the title falls back to the
    // bare table number.
    std::string title = mode < static_cast<int64_t>(GameInfo.EntryNames.size())
                            ? GameInfo.EntryNames[static_cast<size_t>(mode)]
                            : "Table " + std::to_string(table);
    if (level > 0) title += ", level " + std::to_string(level);
    if (flags > 0) title += ", flags " + std::to_string(flags);
    return title;
}

// The tables the front page always shows, one per difficulty.
int64_t FrontTables() { return static_cast<int64_t>(GameInfo.EntryNames.size()); }

// A short hash of a body, as a quoted ETag.
std::string TagOf(const std::string& body) {
    // A 64-bit hash that xors each byte in and then multiplies, formatted as sixteen hex digits
    // inside quotes. Equal bodies always give the same tag, which is what lets a client's
    // If-None-Match match the tag.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

// Whether an If-None-Match names this tag (or any).
bool TagMatches(const std::string& header, const std::string& tag) {
    if (header.empty()) return false;
    // A "*" anywhere in the header matches any tag, and otherwise the tag is looked for as a
    // substring. A header that lists several tags therefore matches when any one of them is this
    // tag.
    if (header.find('*') != std::string::npos) return true;
    return header.find(tag) != std::string::npos;
}

// A page's good answer, which the route's wrapper tags and keeps.
void AnswerPage(const httplib::Request&, httplib::Response& res, const std::string& body, const char* type) {
    // Only sets the body. The ETag, the caching header and the copy kept by Kept are all added by
    // the wrapper after the handler returns.
    res.status = 200;
    res.set_content(body, type);
}

// What a request is kept under: its path and page.
std::string KeptKey(const httplib::Request& req) {
    // Only the path and the page parameter separate cached answers: "/tables/3?page=2" is its own
    // entry, while any other query parameters share one entry.
    return req.path + (req.has_param("page") ? "?page=" + req.get_param_value("page") : "");
}

// A route that answers from what it kept while that is fresh, else asks
// `handle`; a good answer carries its tag, or
// is 304 when the client holds it already.
template <void (*handle)(const httplib::Request&, httplib::Response&)>
void Kept(const httplib::Request& req, httplib::Response& res) {
    const std::string key = KeptKey(req);
    const auto now = std::chrono::steady_clock::now();
    bool found = false;
    {
        std::lock_guard<std::mutex> hold(Pages.Lock);
        const auto kept = Pages.Kept.find(key);
        // A kept copy answers only while it is younger than PAGES_KEEP_MS; older copies stay in
        // the map until they are overwritten or the map is cleared.
        if (kept != Pages.Kept.end() && now - kept->second.Made < std::chrono::milliseconds(PAGES_KEEP_MS)) {
            res.status = 200;
            res.set_content(kept->second.Body, kept->second.Type.c_str());
            found = true;
        }
    }
    if (!found) {
        handle(req, res);
        // Only a 200 answer is kept or tagged. A 404 or a 503 from the handler goes out as the
        // handler built it and is asked for afresh every time.
        if (res.status != 200) return;
        std::lock_guard<std::mutex> hold(Pages.Lock);
        // The cache never grows past PAGES_KEPT_MAX: when it is full it is emptied in one step
        // rather than trimmed entry by entry.
        if (Pages.Kept.size() >= PAGES_KEPT_MAX) Pages.Kept.clear();
        Pages.Kept[key] = {res.body, res.get_header_value("Content-Type"), now};
    }
    // The tag is computed on every answer, whether it came from the cache or from the handler.
    // Only then is the body dropped for a 304, so the 304 still carries the ETag the client holds.
    const std::string tag = TagOf(res.body);
    res.set_header("ETag", tag);
    res.set_header("Cache-Control", PAGES_CACHE);
    if (TagMatches(req.get_header_value("If-None-Match"), tag)) {
        res.status = 304;
        res.body.clear();
    }
}

// Every page route turns a store failure into a plain-text 503 and writes one line to stderr.
void StoreFailed(httplib::Response& res) {
    std::fprintf(stderr, "shrew-score-server: the database failed while reading a page\n");
    res.status = 503;
    res.set_content("Service unavailable: the score store failed\n", "text/plain");
}

std::string Document(const std::string& title, const std::string& main) {
    // Titles, the game title and names are passed through EscapeHtml; `main` is inserted as it
    // stands, so callers must escape whatever they place in it.
    const std::string icon = Pages.Icon.empty() ? "<span class=\"emblem\" aria-hidden=\"true\"></span>"
                                                : "<img src=\"" + Pages.Icon + "\" alt=\"\" width=\"40\" height=\"40\">";
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           EscapeHtml(title) + " \xE2\x80\x93 " + EscapeHtml(GameTitle()) + "</title><style>" + PAGE_STYLE +
           "</style></head>\n<body><header><a class=\"brand\" href=\"/\">" + icon + "<span>" +
           EscapeHtml(GameTitle()) +
           "</span></a><form action=\"/players\" method=\"get\" role=\"search\">"
           "<input type=\"search\" name=\"name\" maxlength=\"40\" placeholder=\"A player's name\" "
           "aria-label=\"A player's name\" required><button type=\"submit\">Find</button></form></header>\n<main>" +
           main + "</main>\n<footer>Week " + std::to_string(Week()) +
           "'s tables. The same as JSON: <code>/api/tables/N?page=K</code>, "
           "<code>/api/players/NAME</code>.</footer></body></html>\n";
}

// Stored names are Latin-1: they are made UTF-8 first and then percent-encoded, and NameIn
// reverses both steps when the link is followed.
std::string PlayerPath(const std::string& latin1Name) { return "/players/" + EscapeUrl(Latin1ToUtf8(latin1Name)); }

std::string RunRow(const RankedRun& run, bool me) {
    const Scores& r = run.Run;
    return std::string("<tr") + (me ? " class=\"me\"" : "") + "><td class=\"rank\">" + std::to_string(run.Rank) +
           "</td><td class=\"name\"><a href=\"" + EscapeHtml(PlayerPath(r.Name)) + "\">" +
           EscapeHtml(Latin1ToUtf8(r.Name)) + "</a></td><td class=\"score\">" + std::to_string(r.Score) +
           "</td><td class=\"when\"><time datetime=\"" + TimestampIso(r.Timestamp) + "\">" +
           TimestampDate(r.Timestamp) + " <span>" + TimestampTime(r.Timestamp) + "</span></time></td></tr>";
}

// With `meRank` at its default of 0, no row is marked, since ranks start at 1. A player's page
// passes their best rank so that row is highlighted.
std::string RunTable(const std::vector<RankedRun>& runs, int64_t meRank = 0) {
    if (runs.empty()) return "<p class=\"empty\">No runs yet this week.</p>";
    std::string rows;
    for (const RankedRun& run : runs) rows += RunRow(run, run.Rank == meRank);
    return "<table><thead><tr><th class=\"rank\">#</th><th class=\"name\">Name</th><th class=\"score\">Score</th>"
           "<th class=\"when\">When</th></tr></thead><tbody>" +
           rows + "</tbody></table>";
}

std::string JsonRun(const RankedRun& run) {
    return "{\"rank\": " + std::to_string(run.Rank) + ", \"name\": \"" + EscapeJson(Latin1ToUtf8(run.Run.Name)) +
           "\", \"score\": " + std::to_string(run.Run.Score) + ", \"time\": \"" + TimestampIso(run.Run.Timestamp) +
           "\"}";
}

std::string JsonRuns(const std::vector<RankedRun>& runs) {
    std::string list;
    // Joins the runs with ", " between them; an empty list gives "[]".
    for (const RankedRun& run : runs) list += (list.empty() ? "" : ", ") + JsonRun(run);
    return "[" + list + "]";
}

// The table and page a request names; false after its 404.
bool ReadTablePage(const httplib::Request& req, httplib::Response& res, int64_t& table, int64_t& page,
                   int64_t& pages, std::vector<RankedRun>& runs, bool& failed) {
    failed = false;
    // The route's regex admits one to nine digits only, so this conversion cannot overflow.
    table = std::stoll(req.matches[1].str());
    page = 1;
    const std::string pageText = req.has_param("page") ? req.get_param_value("page") : "1";
    // The page must be a plain integer of at least 1 with at most nine characters. That limit
    // keeps (page - 1) * PAGES_TABLE_RUNS well inside int64_t, and anything else is a 404.
    if (!ParsePlainInteger(pageText, page) || page < 1 || pageText.size() > 9) {
        AnswerMissingPage(req, res, "There is no page " + pageText + " of this table.");
        return false;
    }
    int64_t count = 0;
    // The runs are read only when the table has any, and a failure of either read is a 503 with
    // `failed` set, so callers can tell it apart from a 404.
    if (CountRuns(Week(), table, count) == STORE_FAILED ||
        (count > 0 && RankedRuns(Week(), table, (page - 1) * PAGES_TABLE_RUNS, PAGES_TABLE_RUNS, runs) == STORE_FAILED)) {
        failed = true;
        StoreFailed(res);
        return false;
    }
    // The page count is the run count divided by PAGES_TABLE_RUNS and rounded up, and never less
    // than 1. An empty table therefore has exactly one page.
    pages = std::max<int64_t>(1, (count + PAGES_TABLE_RUNS - 1) / PAGES_TABLE_RUNS);
    // A table with no runs this week is a 404 unless it is one of the front page's tables; those
    // always exist and show their empty page 1.
    if (count == 0 && table >= FrontTables()) {
        AnswerMissingPage(req, res, "There is no table " + std::to_string(table) + " this week.");
        return false;
    }
    // A page past the last one is a 404. For an empty front table that means any page from 2
    // upward.
    if (page > pages) {
        AnswerMissingPage(req, res,
                          "Table " + std::to_string(table) + " has " + std::to_string(pages) + " page" +
                              (pages == 1 ? "" : "s") + ".");
        return false;
    }
    return true;
}

// Reads the top PAGES_FRONT_RUNS runs of each difficulty's table in turn; the first store failure
// ends the whole page with a 503.
void HandleFront(const httplib::Request& req, httplib::Response& res) {
    std::string boards;
    for (int64_t table = 0; table < FrontTables(); table++) {
        std::vector<RankedRun> runs;
        if (RankedRuns(Week(), table, 0, PAGES_FRONT_RUNS, runs) == STORE_FAILED) return StoreFailed(res);
        boards += "<section><h2><span>" + EscapeHtml(TableTitle(table)) + "</span><a href=\"/tables/" +
                  std::to_string(table) + "\">Every run \xE2\x86\x92</a></h2>" + RunTable(runs) + "</section>";
    }
    AnswerPage(req, res,
                 Document("This week's tables",
                          "<h1>This week's tables</h1><div class=\"boards\">" + boards + "</div>"),
                 PAGE_TYPE);
}

void HandleTablePage(const httplib::Request& req, httplib::Response& res) {
    int64_t table = 0, page = 1, pages = 1;
    std::vector<RankedRun> runs;
    bool failed = false;
    if (!ReadTablePage(req, res, table, page, pages, runs, failed)) return;
    const std::string base = "/tables/" + std::to_string(table) + "?page=";
    // An empty span stands in for a missing link, so the pager's two ends keep their places.
    const std::string previous =
        page > 1 ? "<a rel=\"prev\" href=\"" + base + std::to_string(page - 1) + "\">\xE2\x86\x90 Previous</a>" : "<span></span>";
    const std::string next =
        page < pages ? "<a rel=\"next\" href=\"" + base + std::to_string(page + 1) + "\">Next \xE2\x86\x92</a>" : "<span></span>";
    const std::string title = TableTitle(table) + ", page " + std::to_string(page) + " of " + std::to_string(pages);
    AnswerPage(req, res,
                 Document(title, "<h1>" + EscapeHtml(title) + "</h1><section>" + RunTable(runs) +
                                     "<nav class=\"pager\">" + previous + next + "</nav></section>"),
                 PAGE_TYPE);
}

void HandleTableJson(const httplib::Request& req, httplib::Response& res) {
    int64_t table = 0, page = 1, pages = 1;
    std::vector<RankedRun> runs;
    bool failed = false;
    if (!ReadTablePage(req, res, table, page, pages, runs, failed)) {
        // A 404 keeps its status but swaps the HTML page for a JSON error. A 503 keeps its
        // plain-text body.
        if (!failed) res.set_content("{\"error\": \"no such table or page\"}\n", JSON_TYPE);
        return;
    }
    AnswerPage(req, res,
                 "{\"table\": " + std::to_string(table) + ", \"page\": " + std::to_string(page) +
                     ", \"pages\": " + std::to_string(pages) + ", \"runs\": " + JsonRuns(runs) + "}\n",
                 JSON_TYPE);
}

// The stored name a player's path names: its UTF-8 read back to Latin-1.
std::string NameIn(const httplib::Request& req) {
    std::string name;
    // The conversion's result is not checked. When the path is not Latin-1-representable UTF-8,
    // `name` holds the path's bytes unchanged, and that name then matches no stored player.
    Utf8ToLatin1(req.matches[1].str(), name);
    return name;
}

void HandlePlayerPage(const httplib::Request& req, httplib::Response& res) {
    const std::string name = NameIn(req);
    std::vector<PlayerStanding> standings;
    if (PlayerStandings(Week(), name, PAGES_AROUND, standings) == STORE_FAILED) return StoreFailed(res);
    if (standings.empty())
        return AnswerMissingPage(req, res, "No runs by " + Latin1ToUtf8(name) + " this week.");
    std::string sections;
    for (const PlayerStanding& standing : standings) {
        // Shows the rows above the player's best run, then the best run, then the rows below it.
        std::vector<RankedRun> runs = standing.Above;
        runs.push_back(standing.Best);
        runs.insert(runs.end(), standing.Below.begin(), standing.Below.end());
        // The table page that holds this rank: with 50 runs a page, rank 51 falls on page 2.
        const int64_t page = (standing.Best.Rank - 1) / PAGES_TABLE_RUNS + 1;
        sections += "<section><h2><span>" + EscapeHtml(TableTitle(standing.Table)) + ": rank " +
                    std::to_string(standing.Best.Rank) + "</span><a href=\"/tables/" + std::to_string(standing.Table) +
                    "?page=" + std::to_string(page) + "\">In the table \xE2\x86\x92</a></h2>" +
                    RunTable(runs, standing.Best.Rank) + "</section>";
    }
    const std::string shown = Latin1ToUtf8(name);
    AnswerPage(req, res,
                 Document(shown, "<h1>" + EscapeHtml(shown) + "</h1><div class=\"boards\">" + sections + "</div>"),
                 PAGE_TYPE);
}

void HandlePlayerJson(const httplib::Request& req, httplib::Response& res) {
    const std::string name = NameIn(req);
    std::vector<PlayerStanding> standings;
    if (PlayerStandings(Week(), name, PAGES_AROUND, standings) == STORE_FAILED) return StoreFailed(res);
    if (standings.empty()) {
        res.status = 404;
        res.set_content("{\"error\": \"no runs by this player this week\"}\n", JSON_TYPE);
        return;
    }
    std::string tables;
    for (const PlayerStanding& standing : standings) {
        const std::string best = JsonRun(standing.Best);
        // The best run's JSON object has its outer braces cut off, so its rank, name, score and
        // time become fields of the table object itself, next to "table", "above" and "below".
        tables += (tables.empty() ? "" : ", ") + std::string("{\"table\": ") + std::to_string(standing.Table) + ", " +
                  best.substr(1, best.size() - 2) + ", \"above\": " + JsonRuns(standing.Above) +
                  ", \"below\": " + JsonRuns(standing.Below) + "}";
    }
    AnswerPage(req, res,
                 "{\"name\": \"" + EscapeJson(Latin1ToUtf8(name)) + "\", \"week\": " + std::to_string(Week()) +
                     ", \"tables\": [" + tables + "]}\n",
                 JSON_TYPE);
}

// The search box's answer: the player's page.
void HandleSearch(const httplib::Request& req, httplib::Response& res) {
    const std::string typed = req.has_param("name") ? req.get_param_value("name") : "";
    res.status = 303;
    // Redirects with 303 to the player's path, percent-encoding the typed text as it stands; an
    // empty box leads back to the front page.
    res.set_header("Location", typed.empty() ? "/" : "/players/" + EscapeUrl(typed));
}

}  // namespace

std::string ReadPagesIcon(const std::string& path) {
    std::error_code error;
    std::ifstream in(path, std::ios::binary);
    // A directory, or a file that cannot be opened, is refused before anything is read.
    if (std::filesystem::is_directory(path, error) || !in) return "cannot read the icon " + path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file must begin with the PNG signature and be no longer than PAGES_ICON_MAX, since the
    // whole file is inlined into every page.
    if (bytes.size() > PAGES_ICON_MAX || bytes.rfind("\x89PNG\r\n\x1a\n", 0) != 0)
        return "the icon " + path + " is no PNG file of at most 64 KiB";
    static const char* const DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string coded;
    // Base64: every three bytes form a 24-bit group written as four 6-bit digits. When only one or
    // two bytes are left, the missing digits become "=", so a final two bytes give three digits
    // and one "=".
    for (size_t k = 0; k < bytes.size(); k += 3) {
        const size_t left = bytes.size() - k;
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])) << 16;
        if (left > 1) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[k + 1])) << 8;
        if (left > 2) group |= static_cast<unsigned char>(bytes[k + 2]);
        coded += DIGITS[group >> 18 & 63];
        coded += DIGITS[group >> 12 & 63];
        coded += left > 1 ? DIGITS[group >> 6 & 63] : '=';
        coded += left > 2 ? DIGITS[group & 63] : '=';
    }
    Pages.Icon = "data:image/png;base64," + coded;
    return "";
}

void AddPageRoutes(httplib::Server& server) {
    // Search is not wrapped in Kept because its answer is a redirect, and Kept keeps only 200
    // answers. The exact "/players" route and the "/players/(.+)" pattern cannot match the same
    // path.
    server.Get("/", CountedRoute("page_front", Kept<HandleFront>));
    server.Get(R"(/tables/([0-9]{1,9}))", CountedRoute("page_table", Kept<HandleTablePage>));
    server.Get("/players", CountedRoute("page_search", HandleSearch));
    server.Get(R"(/players/(.+))", CountedRoute("page_player", Kept<HandlePlayerPage>));
    server.Get(R"(/api/tables/([0-9]{1,9}))", CountedRoute("api_table", Kept<HandleTableJson>));
    server.Get(R"(/api/players/(.+))", CountedRoute("api_player", Kept<HandlePlayerJson>));
}

void AnswerMissingPage(const httplib::Request&, httplib::Response& res, const std::string& what) {
    res.status = 404;
    // Sent as a 404 HTML page; Kept never stores it.
    res.set_content(Document("Not found", "<h1>Not found</h1><section><p>" + EscapeHtml(what) +
                                              "</p><p><a href=\"/\">This week's tables</a></p></section>"),
                    PAGE_TYPE);
}

std::string Latin1ToUtf8(const std::string& latin1) {
    std::string utf8;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            // Each byte from 0x80 upward becomes two bytes: 0xE9 gives 0xC3 (0xC0 | 3) followed by
            // 0xA9 (0x80 | 0x29).
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

bool Utf8ToLatin1(const std::string& utf8, std::string& latin1) {
    latin1.clear();
    for (size_t k = 0; k < utf8.size(); k++) {
        const unsigned char c = static_cast<unsigned char>(utf8[k]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
            continue;
        }
        const unsigned char next = k + 1 < utf8.size() ? static_cast<unsigned char>(utf8[k + 1]) : 0;
        // Only lead bytes 0xC2 and 0xC3 followed by a continuation byte decode, since those are
        // the only two-byte forms within Latin-1. The pair 0xC3 0xA9 gives (3 << 6) | 0x29, which
        // is 0xE9.
        if ((c == 0xC2 || c == 0xC3) && (next & 0xC0) == 0x80) {
            latin1 += static_cast<char>((c & 0x03) << 6 | (next & 0x3F));
            k++;
            continue;
        }
        // Any other byte gives up: the output becomes the input unchanged, and the function
        // returns false.
        latin1 = utf8;
        return false;
    }
    return true;
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string EscapeJson(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", u);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

std::string EscapeUrl(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The check for u < 0x80 keeps the result independent of the locale's idea of letters, so
        // every byte from 0x80 upward is percent-encoded.
        if (std::isalnum(u) != 0 && u < 0x80) {
            out += c;
        } else if (c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            char code[4];
            // Uppercase hex escapes: a space becomes %20, and the UTF-8 pair 0xC3 0xA9 becomes
            // %C3%A9.
            std::snprintf(code, sizeof code, "%%%02X", u);
            out += code;
        }
    }
    return out;
}

std::string TimestampIso(int64_t timestamp) {
    const std::string date = TimestampDate(timestamp);  // DD-MM-YYYY
    // Relies on TimestampDate's fixed layout: the year starts at character 6, the month sits at
    // characters 3 and 4, and the day at characters 0 and 1. These are reordered year first, and
    // the time is marked as UTC.
    return date.substr(6) + "-" + date.substr(3, 2) + "-" + date.substr(0, 2) + "T" + TimestampTime(timestamp) + "Z";
}
