// The score service's SQLite database. Every statement runs under the one
// lock; a run is an autocommitted INSERT, which WAL mode with
// synchronous=FULL has on disk before the call returns. The UNIQUE constraint
// over a run's fields makes a repeated submission a no-op.
#include "server/score_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

ScoreStoreState ScoreStore;

namespace {

constexpr int STORE_BUSY_WAIT_MS = 5000;

const char* const STORE_SCHEMA = R"(
CREATE TABLE IF NOT EXISTS players (
    name TEXT PRIMARY KEY NOT NULL,
    hash TEXT NOT NULL,
    registered INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE IF NOT EXISTS runs (
    id INTEGER PRIMARY KEY,
    week INTEGER NOT NULL,
    board INTEGER NOT NULL,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    badges INTEGER NOT NULL,
    timestamp INTEGER NOT NULL,
    level INTEGER NOT NULL,
    game_mode INTEGER NOT NULL,
    game_flags INTEGER NOT NULL,
    quit INTEGER NOT NULL,
    best TEXT NOT NULL,
    submitted INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (week, board, name, score, badges, timestamp, level, game_mode, game_flags, quit, best)
);
CREATE INDEX IF NOT EXISTS runs_by_table ON runs (week, board, score DESC);
)";

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

Statement Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(ScoreStore.Db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text == nullptr ? "" : std::string(reinterpret_cast<const char*>(text),
                                              static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// Write-ahead logging, full syncs and the tables; "" or what went wrong.
// A file that is no database fails here, at its first read.
std::string PrepareDatabase(sqlite3* db) {
    sqlite3_busy_timeout(db, STORE_BUSY_WAIT_MS);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return sqlite3_errmsg(db);
    }
    const Statement mode(raw);
    if (sqlite3_step(mode.get()) != SQLITE_ROW) return sqlite3_errmsg(db);
    // The pragma answers the mode it ended in.
    if (ColumnText(mode.get(), 0) != "wal") return "it does not take write-ahead logging";
    if (sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, STORE_SCHEMA, nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    return "";
}

StoreResult Finished(int status, bool changed) {
    if (status != SQLITE_DONE) return STORE_FAILED;
    return changed ? STORE_DONE : STORE_NONE;
}

}  // namespace

std::string OpenScoreStore(const std::string& path) {
    std::lock_guard<std::mutex> hold(ScoreStore.Lock);
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int status = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    const std::string error = status != SQLITE_OK ? (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(status))
                                                  : PrepareDatabase(db);
    if (!error.empty()) {
        sqlite3_close_v2(db);
        return error;
    }
    ScoreStore.Db = db;
    return "";
}

void CloseScoreStore() {
    std::lock_guard<std::mutex> hold(ScoreStore.Lock);
    sqlite3_close_v2(ScoreStore.Db);
    ScoreStore.Db = nullptr;
}

StoreResult FindPlayer(const std::string& name, std::string& hash) {
    std::lock_guard<std::mutex> hold(ScoreStore.Lock);
    const Statement find = Prepare("SELECT hash FROM players WHERE name = ?1");
    if (!find) return STORE_FAILED;
    BindText(find.get(), 1, name);
    const int status = sqlite3_step(find.get());
    if (status == SQLITE_ROW) {
        hash = ColumnText(find.get(), 0);
        return STORE_DONE;
    }
    return status == SQLITE_DONE ? STORE_NONE : STORE_FAILED;
}

StoreResult AddPlayer(const std::string& name, const std::string& hash) {
    std::lock_guard<std::mutex> hold(ScoreStore.Lock);
    const Statement add = Prepare("INSERT OR IGNORE INTO players (name, hash) VALUES (?1, ?2)");
    if (!add) return STORE_FAILED;
    BindText(add.get(), 1, name);
    BindText(add.get(), 2, hash);
    const int status = sqlite3_step(add.get());
    return Finished(status, sqlite3_changes(ScoreStore.Db) > 0);
}

StoreResult StoreRun(int64_t week, const Scores& run) {
    std::lock_guard<std::mutex> hold(ScoreStore.Lock);
    const Statement add = Prepare(
        "INSERT OR IGNORE INTO runs (week, board, name, score, badges, timestamp, level, game_mode, game_flags, quit, "
        "best) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    if (!add) return STORE_FAILED;
    sqlite3_bind_int64(add.get(), 1, week);
    sqlite3_bind_int64(add.get(), 2, TableNumber(run));
    BindText(add.get(), 3, run.Name);
    const int64_t numbers[] = {run.Score, run.Badges, run.Timestamp, run.Level, run.GameMode, run.GameFlags, run.Quit};
    for (int k = 0; k < 7; k++) sqlite3_bind_int64(add.get(), 4 + k, numbers[k]);
    BindText(add.get(), 11, RecordBestFields(run));
    const int status = sqlite3_step(add.get());
    return Finished(status, sqlite3_changes(ScoreStore.Db) > 0);
}

StoreResult BestRuns(int64_t week, int64_t table, int limit, std::vector<Scores>& runs) {
    std::lock_guard<std::mutex> hold(ScoreStore.Lock);
    const Statement best = Prepare(
        "SELECT score, name, badges, timestamp, level, game_mode, game_flags, quit, best FROM runs "
        "WHERE week = ?1 AND board = ?2 ORDER BY score DESC, id LIMIT ?3");
    if (!best) return STORE_FAILED;
    sqlite3_bind_int64(best.get(), 1, week);
    sqlite3_bind_int64(best.get(), 2, table);
    sqlite3_bind_int(best.get(), 3, limit);
    runs.clear();
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(best.get())) == SQLITE_ROW) {
        // The store wrote every number in its range, so each fits its field.
        Scores run = RecordFromFields("", ColumnText(best.get(), 8));
        run.Score = sqlite3_column_int64(best.get(), 0);
        run.Name = ColumnText(best.get(), 1);
        run.Badges = static_cast<int32_t>(sqlite3_column_int64(best.get(), 2));
        run.Timestamp = sqlite3_column_int64(best.get(), 3);
        run.Level = sqlite3_column_int(best.get(), 4);
        run.GameMode = sqlite3_column_int(best.get(), 5);
        run.GameFlags = sqlite3_column_int(best.get(), 6);
        run.Quit = sqlite3_column_int(best.get(), 7);
        runs.push_back(run);
    }
    return status == SQLITE_DONE ? STORE_DONE : STORE_FAILED;
}
