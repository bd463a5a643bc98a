// The score service's storage: the registered players (name and argon2id
// hash), every accepted run and the login limits' counts, in a database that
// one server or several share. The database is an engine behind a driver
// table, like the media layer's renderers: SQLite in one file (the default)
// or PostgreSQL through libpq. Every operation of the store runs the same
// portable statements on either engine, so each engine only opens, closes
// and runs statements.
//
// The store's promises, on either engine:
// - a repeated run (same week, table, name and fields) is stored once;
// - a run is durable before StoreRun answers, so before its answer is sent;
// - a name is registered once, even when two servers race for it: one
//   AddPlayer answers STORE_DONE, every other one STORE_NONE;
// - the login limits' counts (failed logins, registrations) are kept in the
//   database, so every server sharing it sees the same counts.
// An engine that loses its database answers STORE_FAILED until it reaches it
// again, which it tries on every call: no restart is needed.
#pragma once

#include "scores/score_record.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What the store's calls answer.
enum StoreResult { STORE_FAILED = -1, STORE_NONE = 0, STORE_DONE = 1 };

// The schema this server makes and reads; a database with a newer one is refused.
constexpr int64_t STORE_SCHEMA_VERSION = 2;

// A statement's parameter ($1, $2, ... in its text) and a row's columns
// (empty for NULL), as text whatever their type.
using StoreValue = std::variant<int64_t, std::string>;
using StoreRow = std::vector<std::optional<std::string>>;

// One engine. Statements use $1, $2, ... for their parameters.
struct StoreDriver {
    const char* name;
    // Connects to `where` and makes or checks the schema (MakeStoreSchema);
    // "" on success, else why the database cannot be used, in one line.
    std::string (*Open)(const std::string& where);
    void (*Close)();
    // Runs one statement; rows (when asked for) get what it selected and
    // changed (when asked for) how many rows it inserted or deleted.
    StoreResult (*Run)(const std::string& sql, const std::vector<StoreValue>& parameters, std::vector<StoreRow>* rows,
                       int64_t* changed);
    // Connections to the database that are open now.
    int (*Connections)();
};

extern const StoreDriver SqliteStoreDriver;
extern const StoreDriver PostgresStoreDriver;

struct ScoreStoreState {
    // An engine that answers STORE_FAILED to everything until one is open.
    const StoreDriver* Driver = nullptr;
    std::string Where;
};

extern ScoreStoreState ScoreStore;

// What the store knows of a name at a login.
struct NameFacts {
    bool Known = false;
    std::string Hash;
};

// One of the counts the login limits keep: hits of a subject ("address|1.2.3.4",
// "pair|1.2.3.4|Hazel" ...) in time buckets of the limit's length, counted
// from bucket `Since` on. A read fills Hits and the oldest bucket that has any.
struct LimitCount {
    std::string Subject;
    int64_t Since = 0;
    int64_t Hits = 0;
    int64_t OldestBucket = 0;
};

// A stored run with the week it was played in and when it was stored (seconds).
struct StoredRun {
    int64_t Week = 0;
    int64_t Submitted = 0;
    Scores Run;
};

struct StoredPlayer {
    std::string Name;
    std::string Hash;
    int64_t Registered = 0;
};

// The engine a database address names: PostgreSQL for a libpq connection URI
// (postgresql://... or postgres://...), SQLite for a file name.
const StoreDriver& StoreDriverFor(const std::string& where);
// Opens the database at `where` with its engine; "" on success, else why not.
std::string OpenScoreStore(const std::string& where);
// Closes it; SQLite folds its write-ahead log into the database.
void CloseScoreStore();
// Whether the database answers now.
StoreResult StoreReady();
int StoreConnections();

// The player's hash (when registered) and each of `counts`, in one read.
StoreResult LookUpName(const std::string& name, std::vector<LimitCount>& counts, NameFacts& facts);
// STORE_DONE when registered, STORE_NONE when the name was taken meanwhile.
StoreResult AddPlayer(const std::string& name, const std::string& hash, int64_t registered);
// Reads each of `counts`.
StoreResult CountLimits(std::vector<LimitCount>& counts);
// Adds `hits` (one, or minus one to take a hit back, never below none) to
// each subject's bucket; a bucket is forgotten at `expiresMs`.
StoreResult AddLimitHits(const std::vector<std::string>& subjects, int64_t bucket, int64_t expiresMs, int64_t hits);
// Forgets every bucket of a subject.
StoreResult ClearLimit(const std::string& subject);
// Forgets the buckets that expired at or before `nowMs`.
StoreResult ForgetLimits(int64_t nowMs);
// How many buckets the database keeps, of every limit together.
StoreResult CountLimitBuckets(int64_t& buckets);
// STORE_DONE when stored and committed, STORE_NONE when the same run is there already.
StoreResult StoreRun(int64_t week, const Scores& run, int64_t submitted);
// The best `limit` runs of a week's table, highest score first (the earlier
// run first among equal scores).
StoreResult BestRuns(int64_t week, int64_t table, int limit, std::vector<Scores>& runs);
// A run with its place in its table: 1 for the best, the earlier run first
// among equal scores, as the table file lists them.
struct RankedRun {
    int64_t Rank = 0;
    Scores Run;
};

// A player's best run in one table, with the runs just above and below it.
struct PlayerStanding {
    int64_t Table = 0;
    RankedRun Best;
    std::vector<RankedRun> Above;  // best first
    std::vector<RankedRun> Below;
};

// The runs of a week's table in rank order, `skip` of them skipped, at most `limit`.
StoreResult RankedRuns(int64_t week, int64_t table, int64_t skip, int limit, std::vector<RankedRun>& runs);
// How many runs a week's table holds.
StoreResult CountRuns(int64_t week, int64_t table, int64_t& count);
// The player's best run in each table of a week that holds one (tables in
// increasing order), with up to `around` runs above and below it.
StoreResult PlayerStandings(int64_t week, const std::string& name, int around, std::vector<PlayerStanding>& standings);
// Every player, and every run in the order they were stored.
StoreResult AllPlayers(std::vector<StoredPlayer>& players);
StoreResult AllRuns(std::vector<StoredRun>& runs);

// For the engines: makes the tables on a database without them and checks
// the schema version of one that has them; "" or why the database cannot be
// used. `run` runs a statement on the connection being opened; `idColumn` is
// the engine's declaration of a run's increasing id.
std::string MakeStoreSchema(
    const std::function<StoreResult(const std::string&, const std::vector<StoreValue>&, std::vector<StoreRow>*)>& run,
    const std::string& idColumn);

// Copies an SQLite database, while servers may be writing to it, into a new
// file `to` that replaces any file there once whole; "" or why not.
std::string BackUpSqliteStore(const std::string& from, const std::string& to);
