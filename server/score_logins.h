// Checking a request's credentials: a known name must match its argon2id
// hash, an unknown one with a password of at least four characters and a
// name the game shows as it stands registers.
//
// The limits are kept so that no one can turn them against a player:
// - failed logins are counted per client address and per address and name
//   together: five failures a minute for one name from one address make that
//   address wait for that name, thirty a minute from one address make it wait
//   for every name;
// - per name alone there is only a high ceiling (a hundred failures a minute
//   from everywhere); above it each guessing address gets one try a minute
//   at that name, while an address that has not been guessing, the owner's,
//   is answered as always;
// - an address registers at most `RegistrationsPerHour` new names an hour.
// Every count lives in the database in time buckets, so the servers sharing
// it count together, a check reads a handful of rows, and what the counts
// hold stays bounded. An attempt is counted before its password is hashed,
// so a burst of guesses at once cannot slip past the limit while the hashes
// run. Leans on libsodium and the score store.
#pragma once

#include "scores/login.h"
#include "server/score_requests.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

constexpr size_t LOGIN_PASSWORD_MIN = CREDENTIAL_MIN;
// Failed logins in a minute from one address for one name, from one address
// for any, and for one name from everywhere; counted in buckets of ten seconds.
constexpr int64_t LOGIN_FAILURES_PER_PAIR = 5;
constexpr int64_t LOGIN_FAILURES_PER_ADDRESS = 30;
constexpr int64_t LOGIN_FAILURES_PER_NAME = 100;
constexpr int64_t LOGIN_FAILURE_BUCKET_MS = 10000;
constexpr int64_t LOGIN_FAILURE_BUCKETS = 6;
// New names an address registers in an hour, unless the command line says
// otherwise; counted in buckets of a minute.
constexpr int64_t LOGIN_REGISTRATIONS_PER_HOUR = 10;
constexpr int64_t LOGIN_REGISTRATION_BUCKET_MS = 60000;
constexpr int64_t LOGIN_REGISTRATION_BUCKETS = 60;
// How often a server forgets the buckets that left their window.
constexpr int64_t LOGIN_FORGET_EVERY_MS = 10000;
// Names whose last good password is remembered, so that a player's further
// requests skip the slow hash; the memory is emptied when it holds more.
constexpr size_t LOGIN_REMEMBERED_MAX = 100000;

enum LoginResult {
    LOGIN_REGISTERED,
    LOGIN_KNOWN,
    LOGIN_WRONG,
    // Too many failures for this name from this address.
    LOGIN_LIMITED,
    LOGIN_STORE_FAILED,
    // Too many failures from this address.
    LOGIN_ADDRESS_LIMITED,
    // Too many new names from this address.
    LOGIN_REGISTRATIONS_LIMITED,
    // A new name the game would show otherwise or misread.
    LOGIN_NAME_REFUSED,
};

struct LoginCheck {
    LoginResult Result = LOGIN_WRONG;
    // For the limits: whole seconds until the address may try again.
    int64_t RetrySeconds = 0;
    // For LOGIN_NAME_REFUSED: why.
    std::string Why;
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
    int64_t RegistrationsPerHour = LOGIN_REGISTRATIONS_PER_HOUR;
    // When this server last forgot the old buckets (wall clock, ms).
    std::atomic<int64_t> ForgottenAtMs{0};
};

extern LoginsState Logins;

// Draws the digest key; libsodium must be initialised.
void StartLogins();
// Checks (and, for a new name, registers) the credentials at `nowMs`, the
// wall clock's milliseconds, which every server sharing a database reads alike.
// `address` is the client's.
LoginCheck CheckLogin(const Credentials& login, const std::string& address, int64_t nowMs);
