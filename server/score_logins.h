// Checking a request's credentials: a known name must match its argon2id
// hash, an unknown one with a password of at least four characters
// registers. Failed checks and registrations are kept in the database, so
// that every server sharing it counts them together: a name with five
// failures in the last minute is refused until the oldest of them is a
// minute old, and an address that registered 1000 names in the last hour
// registers no more until the oldest is an hour old. Leans on libsodium and
// the score store.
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
// Far above what the players behind one address register; it caps what one
// address can fill the players' table with.
constexpr int64_t LOGIN_REGISTRATIONS_PER_ADDRESS = 1000;
constexpr int64_t LOGIN_REGISTRATION_WINDOW_MS = 3600000;
// Names whose last good password is remembered, so that a player's further
// requests skip the slow hash; the memory is emptied when it holds more.
constexpr size_t LOGIN_REMEMBERED_MAX = 100000;

enum LoginResult {
    LOGIN_REGISTERED,
    LOGIN_KNOWN,
    LOGIN_WRONG,
    LOGIN_LIMITED,
    LOGIN_STORE_FAILED,
    LOGIN_ADDRESS_LIMITED,
};

struct LoginCheck {
    LoginResult Result = LOGIN_WRONG;
    // For LOGIN_LIMITED and LOGIN_ADDRESS_LIMITED: whole seconds until the
    // name, or the address, may try again.
    int64_t RetrySeconds = 0;
};

using LoginDigest = std::array<unsigned char, 32>;

struct LoginsState {
    std::mutex Lock;
    // A keyed digest of each name's last password with the hash it matched.
    std::map<std::string, LoginDigest> Remembered;
    // The key of those digests, random for each run of the server.
    std::array<unsigned char, 32> DigestKey{};
    // Password hashes computed at once: each takes 64 MiB and a core for a
    // fraction of a second. Half the cores (at least one), so that the other
    // requests keep theirs while new logins queue for the hashing.
    int HashesAtOnce = 1;
    int HashesRunning = 0;
    std::condition_variable HashDone;
};

extern LoginsState Logins;

// Draws the digest key; libsodium must be initialised.
void StartLogins();
// Checks (and, for a new name, registers) the credentials at `nowMs`, the
// wall clock's milliseconds, which every server sharing a database reads alike.
// `address` is the client's, as the connection shows it.
LoginCheck CheckLogin(const Credentials& login, const std::string& address, int64_t nowMs);
