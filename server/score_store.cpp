// The store's operations, written once over the engines' driver table: the
// statements below are plain SQL that SQLite and PostgreSQL both take (no
// engine's own types, functions or upserts beyond ON CONFLICT DO NOTHING), so
// a database that speaks PostgreSQL's protocol serves them too. Times come
// from the server, never from the database's clock. Every failure is counted
// for the metrics where it happens.
#include "server/score_store.h"

#include "server/score_metrics.h"

#include <cstdio>

ScoreStoreState ScoreStore;

namespace {

const char* const SQL_SCHEMA_VERSION = "SELECT version FROM schema_version WHERE id = 1";
const char* const SQL_SCHEMA_VERSION_ROW =
    "INSERT INTO schema_version (id, version) VALUES (1, $1) ON CONFLICT DO NOTHING";
const char* const SQL_LOOK_UP =
    "SELECT (SELECT hash FROM players WHERE name = $1), "
    "(SELECT count(*) FROM failures WHERE name = $1 AND at > $2), "
    "(SELECT min(at) FROM failures WHERE name = $1 AND at > $2)";
const char* const SQL_ADD_PLAYER =
    "INSERT INTO players (name, hash, registered) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING";
const char* const SQL_FORGET_FAILURES = "DELETE FROM failures WHERE at <= $1";
const char* const SQL_ADD_FAILURE = "INSERT INTO failures (name, at) VALUES ($1, $2)";
const char* const SQL_CLEAR_FAILURES = "DELETE FROM failures WHERE name = $1";
const char* const SQL_COUNT_REGISTRATIONS =
    "SELECT count(*), min(at) FROM registrations WHERE address = $1 AND at > $2";
const char* const SQL_FORGET_REGISTRATIONS = "DELETE FROM registrations WHERE at <= $1";
const char* const SQL_ADD_REGISTRATION = "INSERT INTO registrations (address, at) VALUES ($1, $2)";
const char* const SQL_STORE_RUN =
    "INSERT INTO runs (week, board, name, score, badges, timestamp, level, game_mode, game_flags, quit, best, "
    "submitted) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) ON CONFLICT DO NOTHING";
const char* const SQL_RUN_COLUMNS = "score, name, badges, timestamp, level, game_mode, game_flags, quit, best";
const char* const SQL_READY = "SELECT 1";

// The tables; the runs' id column is the engine's.
std::vector<std::string> SchemaStatements(const std::string& idColumn) {
    return {
        "CREATE TABLE IF NOT EXISTS schema_version (id INTEGER PRIMARY KEY NOT NULL, version INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS players (name TEXT PRIMARY KEY NOT NULL, hash TEXT NOT NULL, "
        "registered BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS runs (id " + idColumn +
            ", week BIGINT NOT NULL, board BIGINT NOT NULL, name TEXT NOT NULL, score BIGINT NOT NULL, "
            "badges BIGINT NOT NULL, timestamp BIGINT NOT NULL, level BIGINT NOT NULL, game_mode BIGINT NOT NULL, "
            "game_flags BIGINT NOT NULL, quit BIGINT NOT NULL, best TEXT NOT NULL, submitted BIGINT NOT NULL, "
            "UNIQUE (week, board, name, score, badges, timestamp, level, game_mode, game_flags, quit, best))",
        "CREATE INDEX IF NOT EXISTS runs_by_table ON runs (week, board, score DESC)",
        // A table's runs in rank order, the tie between equal scores included.
        "CREATE INDEX IF NOT EXISTS runs_by_rank ON runs (week, board, score DESC, id)",
        // A player's runs of a week.
        "CREATE INDEX IF NOT EXISTS runs_by_name ON runs (name, week, board, score DESC)",
        "CREATE TABLE IF NOT EXISTS failures (name TEXT NOT NULL, at BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS failures_by_name ON failures (name, at)",
        "CREATE INDEX IF NOT EXISTS failures_by_time ON failures (at)",
        "CREATE TABLE IF NOT EXISTS registrations (address TEXT NOT NULL, at BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS registrations_by_address ON registrations (address, at)",
        "CREATE INDEX IF NOT EXISTS registrations_by_time ON registrations (at)",
    };
}

StoreResult NoDatabase(const std::string&, const std::vector<StoreValue>&, std::vector<StoreRow>*, int64_t*) {
    return STORE_FAILED;
}
std::string NoOpen(const std::string&) { return "no engine"; }
void NoClose() {}
int NoConnections() { return 0; }

// What every call reaches before a database is open.
const StoreDriver NoStoreDriver = {"none", NoOpen, NoClose, NoDatabase, NoConnections};

const StoreDriver& Driver() { return ScoreStore.Driver != nullptr ? *ScoreStore.Driver : NoStoreDriver; }

StoreResult Run(const std::string& sql, const std::vector<StoreValue>& parameters, std::vector<StoreRow>* rows = nullptr,
                int64_t* changed = nullptr) {
    const StoreResult result = Driver().Run(sql, parameters, rows, changed);
    if (result == STORE_FAILED) CountDatabaseError();
    return result;
}

// STORE_DONE when the statement changed a row, STORE_NONE when it changed none.
StoreResult Change(const std::string& sql, const std::vector<StoreValue>& parameters) {
    int64_t changed = 0;
    const StoreResult result = Run(sql, parameters, nullptr, &changed);
    if (result == STORE_FAILED) return result;
    return changed > 0 ? STORE_DONE : STORE_NONE;
}

int64_t NumberIn(const std::optional<std::string>& column) {
    int64_t value = 0;
    return column && ParsePlainInteger(*column, value) ? value : 0;
}

std::string TextIn(const std::optional<std::string>& column) { return column.value_or(""); }

// A run from the nine columns of SQL_RUN_COLUMNS from `first` on. The store
// wrote every number in its range, so each fits its field.
Scores RunFrom(const StoreRow& row, size_t first) {
    if (row.size() < first + 9) return Scores{};
    Scores run = RecordFromFields("", TextIn(row[first + 8]));
    run.Score = NumberIn(row[first]);
    run.Name = TextIn(row[first + 1]);
    run.Badges = static_cast<int32_t>(NumberIn(row[first + 2]));
    run.Timestamp = NumberIn(row[first + 3]);
    run.Level = static_cast<int32_t>(NumberIn(row[first + 4]));
    run.GameMode = static_cast<int32_t>(NumberIn(row[first + 5]));
    run.GameFlags = static_cast<int32_t>(NumberIn(row[first + 6]));
    run.Quit = static_cast<int32_t>(NumberIn(row[first + 7]));
    return run;
}

}  // namespace

const StoreDriver& StoreDriverFor(const std::string& where) {
    const bool postgres = where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
    return postgres ? PostgresStoreDriver : SqliteStoreDriver;
}

std::string OpenScoreStore(const std::string& where) {
    const StoreDriver& driver = StoreDriverFor(where);
    if (std::string error = driver.Open(where); !error.empty()) return error;
    ScoreStore.Driver = &driver;
    ScoreStore.Where = where;
    return "";
}

void CloseScoreStore() {
    Driver().Close();
    ScoreStore.Driver = nullptr;
}

StoreResult StoreReady() {
    std::vector<StoreRow> rows;
    return Run(SQL_READY, {}, &rows);
}

int StoreConnections() { return Driver().Connections(); }

StoreResult LookUpName(const std::string& name, int64_t sinceMs, NameFacts& facts) {
    std::vector<StoreRow> rows;
    if (Run(SQL_LOOK_UP, {name, sinceMs}, &rows) == STORE_FAILED || rows.size() != 1 || rows[0].size() != 3)
        return STORE_FAILED;
    facts.Known = rows[0][0].has_value();
    facts.Hash = TextIn(rows[0][0]);
    facts.Failures = NumberIn(rows[0][1]);
    facts.OldestFailure = NumberIn(rows[0][2]);
    return STORE_DONE;
}

StoreResult AddPlayer(const std::string& name, const std::string& hash, int64_t registered) {
    return Change(SQL_ADD_PLAYER, {name, hash, registered});
}

StoreResult AddFailure(const std::string& name, int64_t atMs, int64_t forgetMs) {
    if (Run(SQL_FORGET_FAILURES, {forgetMs}) == STORE_FAILED) return STORE_FAILED;
    return Change(SQL_ADD_FAILURE, {name, atMs});
}

StoreResult ClearFailures(const std::string& name) { return Change(SQL_CLEAR_FAILURES, {name}); }

StoreResult CountRegistrations(const std::string& address, int64_t sinceMs, int64_t& count, int64_t& oldestMs) {
    std::vector<StoreRow> rows;
    if (Run(SQL_COUNT_REGISTRATIONS, {address, sinceMs}, &rows) == STORE_FAILED || rows.size() != 1 ||
        rows[0].size() != 2)
        return STORE_FAILED;
    count = NumberIn(rows[0][0]);
    oldestMs = NumberIn(rows[0][1]);
    return STORE_DONE;
}

StoreResult AddRegistration(const std::string& address, int64_t atMs, int64_t forgetMs) {
    if (Run(SQL_FORGET_REGISTRATIONS, {forgetMs}) == STORE_FAILED) return STORE_FAILED;
    return Change(SQL_ADD_REGISTRATION, {address, atMs});
}

StoreResult StoreRun(int64_t week, const Scores& run, int64_t submitted) {
    const StoreResult result = Change(SQL_STORE_RUN, {week, TableNumber(run), run.Name, run.Score,
                                                      int64_t{run.Badges}, run.Timestamp, int64_t{run.Level},
                                                      int64_t{run.GameMode}, int64_t{run.GameFlags}, int64_t{run.Quit},
                                                      RecordBestFields(run), submitted});
    if (result == STORE_DONE) CountRunStored();
    return result;
}

StoreResult BestRuns(int64_t week, int64_t table, int limit, std::vector<Scores>& runs) {
    std::vector<StoreRow> rows;
    const std::string sql = std::string("SELECT ") + SQL_RUN_COLUMNS +
                            " FROM runs WHERE week = $1 AND board = $2 ORDER BY score DESC, id LIMIT $3";
    if (Run(sql, {week, table, int64_t{limit}}, &rows) == STORE_FAILED) return STORE_FAILED;
    runs.clear();
    for (const StoreRow& row : rows) runs.push_back(RunFrom(row, 0));
    return STORE_DONE;
}

StoreResult RankedRuns(int64_t week, int64_t table, int64_t skip, int limit, std::vector<RankedRun>& runs) {
    std::vector<StoreRow> rows;
    const std::string sql = std::string("SELECT ") + SQL_RUN_COLUMNS +
                            " FROM runs WHERE week = $1 AND board = $2 ORDER BY score DESC, id LIMIT $3 OFFSET $4";
    if (Run(sql, {week, table, int64_t{limit}, skip}, &rows) == STORE_FAILED) return STORE_FAILED;
    runs.clear();
    for (const StoreRow& row : rows) runs.push_back({skip + static_cast<int64_t>(runs.size()) + 1, RunFrom(row, 0)});
    return STORE_DONE;
}

StoreResult CountRuns(int64_t week, int64_t table, int64_t& count) {
    std::vector<StoreRow> rows;
    if (Run("SELECT count(*) FROM runs WHERE week = $1 AND board = $2", {week, table}, &rows) == STORE_FAILED ||
        rows.size() != 1 || rows[0].empty())
        return STORE_FAILED;
    count = NumberIn(rows[0][0]);
    return STORE_DONE;
}

StoreResult PlayerStandings(int64_t week, const std::string& name, int around, std::vector<PlayerStanding>& standings) {
    // The player's best run of each table: the first of its rows per board.
    std::vector<StoreRow> rows;
    const std::string best = std::string("SELECT board, id, ") + SQL_RUN_COLUMNS +
                             " FROM runs WHERE name = $1 AND week = $2 ORDER BY board, score DESC, id";
    if (Run(best, {name, week}, &rows) == STORE_FAILED) return STORE_FAILED;
    standings.clear();
    for (const StoreRow& row : rows) {
        if (row.size() < 11 || (!standings.empty() && standings.back().Table == NumberIn(row[0]))) continue;
        PlayerStanding standing;
        standing.Table = NumberIn(row[0]);
        const int64_t id = NumberIn(row[1]);
        standing.Best.Run = RunFrom(row, 2);
        const int64_t score = standing.Best.Run.Score;
        // Its rank counts the better runs along the table's index; the runs
        // around it are the next ones along that index either way.
        const std::vector<StoreValue> at = {week, standing.Table, score, id};
        std::vector<StoreRow> counted;
        if (Run("SELECT (SELECT count(*) FROM runs WHERE week = $1 AND board = $2 AND score > $3) + "
                "(SELECT count(*) FROM runs WHERE week = $1 AND board = $2 AND score = $3 AND id < $4)",
                at, &counted) == STORE_FAILED ||
            counted.size() != 1 || counted[0].empty())
            return STORE_FAILED;
        standing.Best.Rank = NumberIn(counted[0][0]) + 1;
        std::vector<StoreValue> near = at;
        near.push_back(int64_t{around});
        std::vector<StoreRow> above;
        std::vector<StoreRow> below;
        if (Run(std::string("SELECT ") + SQL_RUN_COLUMNS +
                    " FROM runs WHERE week = $1 AND board = $2 AND (score > $3 OR (score = $3 AND id < $4)) "
                    "ORDER BY score, id DESC LIMIT $5",
                near, &above) == STORE_FAILED ||
            Run(std::string("SELECT ") + SQL_RUN_COLUMNS +
                    " FROM runs WHERE week = $1 AND board = $2 AND (score < $3 OR (score = $3 AND id > $4)) "
                    "ORDER BY score DESC, id LIMIT $5",
                near, &below) == STORE_FAILED)
            return STORE_FAILED;
        for (size_t k = above.size(); k > 0; k--)
            standing.Above.push_back({standing.Best.Rank - static_cast<int64_t>(k), RunFrom(above[k - 1], 0)});
        for (size_t k = 0; k < below.size(); k++)
            standing.Below.push_back({standing.Best.Rank + static_cast<int64_t>(k) + 1, RunFrom(below[k], 0)});
        standings.push_back(standing);
    }
    return STORE_DONE;
}

StoreResult AllPlayers(std::vector<StoredPlayer>& players) {
    std::vector<StoreRow> rows;
    if (Run("SELECT name, hash, registered FROM players ORDER BY name", {}, &rows) == STORE_FAILED)
        return STORE_FAILED;
    players.clear();
    for (const StoreRow& row : rows)
        if (row.size() == 3) players.push_back({TextIn(row[0]), TextIn(row[1]), NumberIn(row[2])});
    return STORE_DONE;
}

StoreResult AllRuns(std::vector<StoredRun>& runs) {
    std::vector<StoreRow> rows;
    const std::string sql = std::string("SELECT week, submitted, ") + SQL_RUN_COLUMNS + " FROM runs ORDER BY id";
    if (Run(sql, {}, &rows) == STORE_FAILED) return STORE_FAILED;
    runs.clear();
    for (const StoreRow& row : rows) runs.push_back({NumberIn(row[0]), NumberIn(row[1]), RunFrom(row, 2)});
    return STORE_DONE;
}

std::string MakeStoreSchema(
    const std::function<StoreResult(const std::string&, const std::vector<StoreValue>&, std::vector<StoreRow>*)>& run,
    const std::string& idColumn) {
    // In one transaction: the tables where they are missing, the version row
    // where it is missing, then the version read back. A database with a
    // newer schema is left as it was.
    if (run("BEGIN", {}, nullptr) == STORE_FAILED) return "cannot begin a transaction";
    std::string error;
    for (const std::string& statement : SchemaStatements(idColumn))
        if (error.empty() && run(statement, {}, nullptr) == STORE_FAILED) error = "cannot make the tables";
    if (error.empty() && run(SQL_SCHEMA_VERSION_ROW, {STORE_SCHEMA_VERSION}, nullptr) == STORE_FAILED)
        error = "cannot write the schema version";
    std::vector<StoreRow> rows;
    if (error.empty() && (run(SQL_SCHEMA_VERSION, {}, &rows) == STORE_FAILED || rows.size() != 1 || rows[0].size() != 1))
        error = "cannot read the schema version";
    const int64_t version = error.empty() ? NumberIn(rows[0][0]) : 0;
    if (error.empty() && version > STORE_SCHEMA_VERSION) {
        run("ROLLBACK", {}, nullptr);
        return "the database has schema version " + std::to_string(version) + ", newer than this server's " +
               std::to_string(STORE_SCHEMA_VERSION) + "; run a newer shrew-score-server";
    }
    if (error.empty() && run("COMMIT", {}, nullptr) == STORE_FAILED) error = "cannot commit the schema";
    if (!error.empty()) run("ROLLBACK", {}, nullptr);
    return error;
}
