// The score service's storage: one SQLite database in WAL mode with full
// syncs, holding the registered players (name and argon2id hash) and every
// accepted run. A run is committed before its answer is sent, so a server
// killed at any moment keeps every run it acknowledged. One connection,
// taken in turn by the request threads.
#pragma once

#include "server/score_requests.h"

#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

struct ScoreStoreState {
    sqlite3* Db = nullptr;
    std::mutex Lock;
};

extern ScoreStoreState ScoreStore;

// What the store's calls answer.
enum StoreResult { STORE_FAILED = -1, STORE_NONE = 0, STORE_DONE = 1 };

// Opens or creates the database; "" on success, else why it cannot be used.
std::string OpenScoreStore(const std::string& path);
// Closes it; the write-ahead log is folded into the database.
void CloseScoreStore();

// STORE_DONE and the player's password hash, STORE_NONE for an unknown name.
StoreResult FindPlayer(const std::string& name, std::string& hash);
// STORE_DONE when registered, STORE_NONE when the name was taken meanwhile.
StoreResult AddPlayer(const std::string& name, const std::string& hash);
// STORE_DONE when stored and committed, STORE_NONE when the same run (same
// player, week and fields) is there already.
StoreResult StoreRun(int64_t week, const Scores& run);
// The best `limit` runs of a week's table, highest score first (the earlier
// run first among equal scores).
StoreResult BestRuns(int64_t week, int64_t table, int limit, std::vector<Scores>& runs);
