// The store's operations, written once over the engines' driver table: the
// statements below are plain SQL that SQLite and PostgreSQL both take (no
// engine's own types, functions or upserts beyond ON CONFLICT DO NOTHING), so
// a database that speaks PostgreSQL's protocol serves them too. Times come
// from the server, never from the database's clock. Every failure is counted
// for the metrics where it happens.
#include "server/score_store.h"

#include "server/score_metrics.h"

#include <algorithm>
#include <cstdio>

ScoreStoreState ScoreStore;

namespace {

const char* const SQL_SCHEMA_VERSION = "SELECT version FROM schema_version WHERE id = 1";
const char* const SQL_SCHEMA_VERSION_ROW =
    "INSERT INTO schema_version (id, version) VALUES (1, $1) ON CONFLICT DO NOTHING";
// An older schema is brought up to this server's by the statements above.
const char* const SQL_SCHEMA_UPGRADE = "UPDATE schema_version SET version = $1 WHERE id = 1 AND version < $1";
const char* const SQL_ADD_PLAYER =
    "INSERT INTO players (name, hash, registered) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING";
const char* const SQL_ADD_HITS_CONFLICT =
    " ON CONFLICT (subject, bucket) DO UPDATE SET hits = CASE WHEN login_counts.hits + $4 > 0 "
    "THEN login_counts.hits + $4 ELSE 0 END";
const char* const SQL_CLEAR_LIMIT = "DELETE FROM login_counts WHERE subject = $1";
const char* const SQL_FORGET_LIMITS = "DELETE FROM login_counts WHERE expires <= $1";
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
        // The login limits' counts: hits of a subject in one time bucket,
        // forgotten once the bucket has left its limit's window.
        "CREATE TABLE IF NOT EXISTS login_counts (subject TEXT NOT NULL, bucket BIGINT NOT NULL, "
        "hits BIGINT NOT NULL, expires BIGINT NOT NULL, PRIMARY KEY (subject, bucket))",
        "CREATE INDEX IF NOT EXISTS login_counts_by_expiry ON login_counts (expires)",
        // Schema 1 kept a row for every failed login and registration.
        "DROP TABLE IF EXISTS failures",
        "DROP TABLE IF EXISTS registrations",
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

// Each count's condition on login_counts (its subject, from its first bucket
// on), its two parameters added to `parameters`.
std::vector<std::string> LimitConditions(const std::vector<LimitCount>& counts, std::vector<StoreValue>& parameters) {
    std::vector<std::string> conditions;
    for (const LimitCount& count : counts) {
        conditions.push_back("subject = $" + std::to_string(parameters.size() + 1) + " AND bucket >= $" +
                             std::to_string(parameters.size() + 2));
        parameters.emplace_back(std::in_place_type<std::string>, count.Subject);
        parameters.emplace_back(std::in_place_type<int64_t>, count.Since);
    }
    return conditions;
}

// Reads the counts' two columns each from `row`.
bool ReadCounts(const StoreRow& row, std::vector<LimitCount>& counts) {
    if (row.size() != 2 * counts.size()) return false;
    for (size_t k = 0; k < counts.size(); k++) {
        counts[k].Hits = NumberIn(row[2 * k]);
        counts[k].OldestBucket = NumberIn(row[2 * k + 1]);
    }
    return true;
}

StoreResult LookUpName(const std::string& name, std::vector<LimitCount>& counts, NameFacts& facts) {
    // Most logins find no count at all: the first read asks only whether any
    // bucket has hits, and the counts are read one by one when some do.
    std::vector<StoreValue> parameters = {name};
    std::string any;
    for (const std::string& condition : LimitConditions(counts, parameters))
        any += (any.empty() ? "(" : " OR (") + condition + ")";
    const std::string sql = "SELECT (SELECT hash FROM players WHERE name = $1)" +
                            (any.empty() ? std::string(", 0")
                                         : ", (SELECT count(*) FROM login_counts WHERE hits > 0 AND (" + any + "))");
    std::vector<StoreRow> rows;
    if (Run(sql, parameters, &rows) == STORE_FAILED || rows.size() != 1 || rows[0].size() != 2) return STORE_FAILED;
    facts.Known = rows[0][0].has_value();
    facts.Hash = TextIn(rows[0][0]);
    for (LimitCount& count : counts) count.Hits = count.OldestBucket = 0;
    return NumberIn(rows[0][1]) > 0 ? CountLimits(counts) : STORE_DONE;
}

StoreResult AddPlayer(const std::string& name, const std::string& hash, int64_t registered) {
    return Change(SQL_ADD_PLAYER, {name, hash, registered});
}

StoreResult CountLimits(std::vector<LimitCount>& counts) {
    if (counts.empty()) return STORE_DONE;
    // Two columns for each count: its hits, and the oldest bucket with any.
    std::vector<StoreValue> parameters;
    std::string columns;
    for (const std::string& condition : LimitConditions(counts, parameters)) {
        const std::string where = " FROM login_counts WHERE " + condition;
        columns += (columns.empty() ? "" : ", ") + std::string("(SELECT coalesce(sum(hits), 0)") + where +
                   "), (SELECT min(bucket)" + where + " AND hits > 0)";
    }
    std::vector<StoreRow> rows;
    if (Run("SELECT " + columns, parameters, &rows) == STORE_FAILED || rows.size() != 1 ||
        !ReadCounts(rows[0], counts))
        return STORE_FAILED;
    return STORE_DONE;
}

StoreResult AddLimitHits(const std::vector<std::string>& subjects, int64_t bucket, int64_t expiresMs, int64_t hits) {
    if (subjects.empty()) return STORE_DONE;
    // One statement for every subject, always in the caller's order, so two
    // servers adding to the same buckets never wait on each other in a ring.
    std::string sql = "INSERT INTO login_counts (subject, bucket, hits, expires) VALUES ";
    std::vector<StoreValue> parameters = {bucket, std::max<int64_t>(hits, 0), expiresMs, hits};
    for (size_t k = 0; k < subjects.size(); k++) {
        sql += (k > 0 ? ", ($" : "($") + std::to_string(parameters.size() + 1) + ", $1, $2, $3)";
        parameters.push_back(subjects[k]);
    }
    // A new row starts with the hits added (none for a hit taken back); a
    // row there already gets them, and never falls below none.
    sql += SQL_ADD_HITS_CONFLICT;
    return Run(sql, parameters) == STORE_FAILED ? STORE_FAILED : STORE_DONE;
}

StoreResult ClearLimit(const std::string& subject) { return Change(SQL_CLEAR_LIMIT, {subject}); }

StoreResult ForgetLimits(int64_t nowMs) { return Change(SQL_FORGET_LIMITS, {nowMs}); }

StoreResult CountLimitBuckets(int64_t& buckets) {
    std::vector<StoreRow> rows;
    if (Run("SELECT count(*) FROM login_counts", {}, &rows) == STORE_FAILED || rows.size() != 1 || rows[0].empty())
        return STORE_FAILED;
    buckets = NumberIn(rows[0][0]);
    return STORE_DONE;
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
    // In one transaction: the tables where they are missing (and those of an
    // older schema dropped), the version row where it is missing or older,
    // then the version read back. A database with a newer schema is left as
    // it was.
    if (run("BEGIN", {}, nullptr) == STORE_FAILED) return "cannot begin a transaction";
    std::string error;
    for (const std::string& statement : SchemaStatements(idColumn))
        if (error.empty() && run(statement, {}, nullptr) == STORE_FAILED) error = "cannot make the tables";
    if (error.empty() && (run(SQL_SCHEMA_VERSION_ROW, {STORE_SCHEMA_VERSION}, nullptr) == STORE_FAILED ||
                          run(SQL_SCHEMA_UPGRADE, {STORE_SCHEMA_VERSION}, nullptr) == STORE_FAILED))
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
