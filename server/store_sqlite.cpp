// The SQLite engine: one database file in WAL mode with full syncs and two
// connections to it, each taken in turn by the request threads: one for the
// statements that write, one for those that only read (SELECT), which WAL
// mode lets read what is committed while a write waits for its sync. A
// statement outside a transaction commits by itself, and WAL mode with
// synchronous=FULL has it on disk before the call returns. Prepared
// statements are kept by their text on each connection.
// Also the online backup, through SQLite's backup API.
#include "server/score_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int SQLITE_BUSY_WAIT_MS = 5000;

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

struct SqliteConnection {
    sqlite3* Db = nullptr;
    std::mutex Lock;
    std::map<std::string, Statement> Prepared;
};

struct SqliteStoreState {
    SqliteConnection Writer;
    SqliteConnection Reader;
};

SqliteStoreState SqliteStore;

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text == nullptr ? "" : std::string(reinterpret_cast<const char*>(text),
                                              static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// Binds $1, $2, ... by name, so a parameter may appear more than once.
bool Bind(sqlite3_stmt* statement, const std::vector<StoreValue>& parameters) {
    for (size_t k = 0; k < parameters.size(); k++) {
        const int index = sqlite3_bind_parameter_index(statement, ("$" + std::to_string(k + 1)).c_str());
        if (index == 0) continue;
        const int bound =
            std::holds_alternative<int64_t>(parameters[k])
                ? sqlite3_bind_int64(statement, index, std::get<int64_t>(parameters[k]))
                : sqlite3_bind_text(statement, index, std::get<std::string>(parameters[k]).data(),
                                    static_cast<int>(std::get<std::string>(parameters[k]).size()), SQLITE_TRANSIENT);
        if (bound != SQLITE_OK) return false;
    }
    return true;
}

// Runs one statement on `db`; the caller holds the lock.
StoreResult RunOn(sqlite3* db, sqlite3_stmt* statement, const std::vector<StoreValue>& parameters,
                  std::vector<StoreRow>* rows, int64_t* changed) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!Bind(statement, parameters)) return STORE_FAILED;
    if (rows != nullptr) rows->clear();
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        if (rows == nullptr) continue;
        StoreRow row;
        for (int column = 0; column < sqlite3_column_count(statement); column++) {
            if (sqlite3_column_type(statement, column) == SQLITE_NULL)
                row.emplace_back();
            else
                row.emplace_back(ColumnText(statement, column));
        }
        rows->push_back(std::move(row));
    }
    sqlite3_reset(statement);
    if (status != SQLITE_DONE) return STORE_FAILED;
    if (changed != nullptr) *changed = sqlite3_changes(db);
    return STORE_DONE;
}

Statement PrepareOn(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

// Write-ahead logging, full syncs and the schema; "" or what went wrong. A
// file that is no database fails here, at its first read.
std::string PrepareDatabase(sqlite3* db) {
    sqlite3_busy_timeout(db, SQLITE_BUSY_WAIT_MS);
    std::vector<StoreRow> rows;
    const Statement mode = PrepareOn(db, "PRAGMA journal_mode=WAL");
    if (!mode || RunOn(db, mode.get(), {}, &rows, nullptr) == STORE_FAILED) return sqlite3_errmsg(db);
    // The pragma answers the mode it ended in.
    if (rows.size() != 1 || rows[0].empty() || rows[0][0] != "wal") return "it does not take write-ahead logging";
    if (sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    std::string why;
    const std::string error = MakeStoreSchema(
        [db, &why](const std::string& sql, const std::vector<StoreValue>& parameters, std::vector<StoreRow>* found) {
            const Statement statement = PrepareOn(db, sql);
            const StoreResult result =
                statement ? RunOn(db, statement.get(), parameters, found, nullptr) : STORE_FAILED;
            if (result == STORE_FAILED && why.empty()) why = sqlite3_errmsg(db);
            return result;
        },
        "INTEGER PRIMARY KEY");
    return error.empty() || why.empty() ? error : error + ": " + why;
}

// Opens one connection; "" or why not. The writer also makes the schema.
std::string OpenConnection(SqliteConnection& connection, const std::string& path, bool writer) {
    std::lock_guard<std::mutex> hold(connection.Lock);
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (writer ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    const int status = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    std::string error = status != SQLITE_OK ? (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(status)) : "";
    if (error.empty() && writer) error = PrepareDatabase(db);
    if (error.empty() && !writer) sqlite3_busy_timeout(db, SQLITE_BUSY_WAIT_MS);
    if (!error.empty()) {
        sqlite3_close_v2(db);
        return error;
    }
    connection.Db = db;
    return "";
}

void CloseConnection(SqliteConnection& connection) {
    std::lock_guard<std::mutex> hold(connection.Lock);
    connection.Prepared.clear();
    sqlite3_close_v2(connection.Db);
    connection.Db = nullptr;
}

void CloseSqlite() {
    // The reader first, so the writer's close, the last one, folds the log in.
    CloseConnection(SqliteStore.Reader);
    CloseConnection(SqliteStore.Writer);
}

std::string OpenSqlite(const std::string& path) {
    std::string error = OpenConnection(SqliteStore.Writer, path, true);
    if (error.empty()) error = OpenConnection(SqliteStore.Reader, path, false);
    if (!error.empty()) CloseSqlite();
    return error;
}

StoreResult RunSqlite(const std::string& sql, const std::vector<StoreValue>& parameters, std::vector<StoreRow>* rows,
                      int64_t* changed) {
    SqliteConnection& connection = sql.rfind("SELECT ", 0) == 0 ? SqliteStore.Reader : SqliteStore.Writer;
    std::lock_guard<std::mutex> hold(connection.Lock);
    if (connection.Db == nullptr) return STORE_FAILED;
    Statement& statement = connection.Prepared[sql];
    if (!statement) statement = PrepareOn(connection.Db, sql);
    if (!statement) {
        std::fprintf(stderr, "shrew-score-server: SQLite: %s\n", sqlite3_errmsg(connection.Db));
        connection.Prepared.erase(sql);
        return STORE_FAILED;
    }
    const StoreResult result = RunOn(connection.Db, statement.get(), parameters, rows, changed);
    if (result == STORE_FAILED) std::fprintf(stderr, "shrew-score-server: SQLite: %s\n", sqlite3_errmsg(connection.Db));
    return result;
}

int SqliteConnections() {
    int open = 0;
    for (SqliteConnection* connection : {&SqliteStore.Writer, &SqliteStore.Reader}) {
        std::lock_guard<std::mutex> hold(connection->Lock);
        open += connection->Db != nullptr ? 1 : 0;
    }
    return open;
}

}  // namespace

const StoreDriver SqliteStoreDriver = {"SQLite", OpenSqlite, CloseSqlite, RunSqlite, SqliteConnections};

std::string BackUpSqliteStore(const std::string& from, const std::string& to) {
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string error = source != nullptr ? sqlite3_errmsg(source) : "out of memory";
        sqlite3_close_v2(source);
        return "cannot open " + from + ": " + error;
    }
    sqlite3_busy_timeout(source, SQLITE_BUSY_WAIT_MS);
    // The copy is written beside its destination under a name of its own and
    // renamed over it once whole.
    std::random_device random;
    char suffix[16] = "";
    std::snprintf(suffix, sizeof suffix, ".new-%08x", static_cast<unsigned>(random()));
    const std::string partial = to + suffix;
    sqlite3* copy = nullptr;
    std::string error;
    if (sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot write " + partial + ": " + (copy != nullptr ? sqlite3_errmsg(copy) : "out of memory");
    } else if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main"); backup == nullptr) {
        error = std::string("cannot start the backup: ") + sqlite3_errmsg(copy);
    } else {
        // The whole database in one step: one consistent snapshot, which WAL
        // mode takes without stopping the writers.
        int status = SQLITE_OK;
        while ((status = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || status == SQLITE_LOCKED)
            sqlite3_sleep(50);
        sqlite3_backup_finish(backup);
        if (status != SQLITE_DONE) error = std::string("the backup failed: ") + sqlite3_errstr(status);
        if (error.empty()) {
            std::vector<StoreRow> rows;
            const Statement check = PrepareOn(copy, "PRAGMA integrity_check");
            if (!check || RunOn(copy, check.get(), {}, &rows, nullptr) == STORE_FAILED || rows.size() != 1 ||
                rows[0].empty() || rows[0][0] != "ok")
                error = "the copy does not check whole";
        }
    }
    sqlite3_close_v2(copy);
    sqlite3_close_v2(source);
    if (error.empty() && std::rename(partial.c_str(), to.c_str()) != 0) error = "cannot rename the copy to " + to;
    if (!error.empty()) {
        unlink(partial.c_str());
        unlink((partial + "-journal").c_str());
    }
    return error;
}
