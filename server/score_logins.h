// Checking a request's credentials: a known name must match its argon2id
// hash, an unknown one with a password of at least four characters
// registers. Failed checks are kept in the database, so that every server
// sharing it counts them together; a name with five failures in the last
// minute is refused until the oldest of them is a minute old. Leans on
// libsodium and the score store.
#pragma once

#include "server/score_requests.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

constexpr size_t LOGIN_PASSWORD_MIN = 4;
constexpr size_t LOGIN_FAILURES_ALLOWED = 5;
constexpr int64_t LOGIN_FAILURE_WINDOW_MS = 60000;
// Password hashes computed at once: each takes 64 MiB for a fraction of a second.
constexpr int LOGIN_HASHES_AT_ONCE = 2;
// How much lower a hashing thread runs than the rest, so that submissions
// keep their latency while logins queue for the hashing.
constexpr int LOGIN_HASH_NICENESS = 10;
// Names whose last good password is remembered, so that a player's further
// requests skip the slow hash; the memory is emptied when it holds more.
constexpr size_t LOGIN_REMEMBERED_MAX = 100000;

enum LoginResult { LOGIN_REGISTERED, LOGIN_KNOWN, LOGIN_WRONG, LOGIN_LIMITED, LOGIN_STORE_FAILED };

struct LoginCheck {
    LoginResult Result = LOGIN_WRONG;
    // For LOGIN_LIMITED: whole seconds until the name may try again.
    int64_t RetrySeconds = 0;
};

using LoginDigest = std::array<unsigned char, 32>;

struct LoginsState {
    std::mutex Lock;
    // A keyed digest of each name's last password with the hash it matched.
    std::map<std::string, LoginDigest> Remembered;
    // The key of those digests, random for each run of the server.
    std::array<unsigned char, 32> DigestKey{};
    int HashesRunning = 0;
    std::condition_variable HashDone;
};

extern LoginsState Logins;

// Draws the digest key; libsodium must be initialised.
void StartLogins();
// Checks (and, for a new name, registers) the credentials at `nowMs`, the
// wall clock's milliseconds, which every server sharing a database reads alike.
LoginCheck CheckLogin(const Credentials& login, int64_t nowMs);
