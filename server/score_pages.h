// The tables on the web: pages for people and JSON for tools, served beside
// the game's requests from the same store. The pages show this week's
// tables (the game's week number): the three difficulties' top runs on the
// front page, every run of a table a page at a time, and a player's best
// run in each table with the runs around it. Names are the game's Latin-1
// bytes and go out as UTF-8, escaped; dates come from the runs' own
// timestamps. Every answer carries an ETag of its body and a short
// Cache-Control, and a matching If-None-Match gets 304. Answers are kept a
// moment, so a burst of readers costs the store one read a page.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// Runs on the front page per table, and on a table's page.
constexpr int PAGES_FRONT_RUNS = 30;
constexpr int PAGES_TABLE_RUNS = 50;
// Runs shown above and below a player's best run.
constexpr int PAGES_AROUND = 2;
// How long a page or JSON answer is served again without reading the
// store, so a new run shows after at most this long, whichever server
// stored it; and the most answers kept.
constexpr int PAGES_KEEP_MS = 1000;
constexpr size_t PAGES_KEPT_MAX = 1024;
// The largest icon file the pages take inline.
constexpr size_t PAGES_ICON_MAX = 65536;

// An answer kept for PAGES_KEEP_MS.
struct KeptPage {
    std::string Body;
    std::string Type;
    std::chrono::steady_clock::time_point Made;
};

struct PagesState {
    // The icon as a data: URI, or "" for the emblem drawn by the style alone.
    std::string Icon;
    std::mutex Lock;
    std::map<std::string, KeptPage> Kept;  // by path and page
};

extern PagesState Pages;

// Reads a PNG file for the pages' header; "" on success, else why not.
std::string ReadPagesIcon(const std::string& path);

// Adds the pages' and the JSON's routes.
void AddPageRoutes(httplib::Server& server);
// The page of the same look for an unknown path or player, with status 404;
// `what` is plain text.
void AnswerMissingPage(const httplib::Request& req, httplib::Response& res, const std::string& what);

// Latin-1 bytes as UTF-8; UTF-8 back to Latin-1 when every character fits,
// else the bytes as they came (false).
std::string Latin1ToUtf8(const std::string& latin1);
bool Utf8ToLatin1(const std::string& utf8, std::string& latin1);
// Text for HTML, for a JSON string's inside, and for a URL path segment.
std::string EscapeHtml(const std::string& text);
std::string EscapeJson(const std::string& text);
std::string EscapeUrl(const std::string& text);
// "2026-12-13T10:00:05Z" of a run's timestamp.
std::string TimestampIso(int64_t timestamp);
