// Credential checks with libsodium's argon2id (crypto_pwhash_str) and the
// failed logins the store keeps. A password that matched once is remembered
// as a keyed BLAKE2b digest of the name, the password and the hash it
// matched, so the next request of the same player costs a digest, not
// another argon2id run. The store is read on every check all the same: the
// digest admits only while the database holds that very hash and no limit
// on the name, and never while the database cannot be read. The digests
// never leave memory.
#include "server/score_logins.h"

#include "server/score_metrics.h"
#include "server/score_store.h"

#include <sodium.h>

#include <algorithm>
#include <thread>

LoginsState Logins;

namespace {

LoginDigest Digest(const Credentials& login, const std::string& hash) {
    // The texts with a zero byte between, so no split of one text into
    // parts gives another's digest.
    const std::string text = login.Name + std::string(1, '\0') + login.Password + std::string(1, '\0') + hash;
    LoginDigest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       Logins.DigestKey.data(), Logins.DigestKey.size());
    return digest;
}
// Waits for one of the hash slots, runs `work` in it and gives it back.
template <typename Work>
auto InHashSlot(Work work) {
    {
        std::unique_lock<std::mutex> hold(Logins.Lock);
        Logins.HashDone.wait(hold, [] { return Logins.HashesRunning < Logins.HashesAtOnce; });
        Logins.HashesRunning++;
    }
    const auto result = work();
    {
        std::lock_guard<std::mutex> hold(Logins.Lock);
        Logins.HashesRunning--;
    }
    Logins.HashDone.notify_one();
    return result;
}

bool Verify(const std::string& hash, const std::string& password) {
    return InHashSlot([&] { return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0; });
}

// The argon2id hash of a password, or "" when libsodium could not make one.
std::string HashPassword(const std::string& password) {
    return InHashSlot([&] {
        std::array<char, crypto_pwhash_STRBYTES> hash{};
        if (crypto_pwhash_str(hash.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            return std::string();
        return std::string(hash.data());
    });
}

LoginCheck Failed(const Credentials& login, int64_t nowMs) {
    if (AddFailure(login.Name, nowMs, nowMs - LOGIN_FAILURE_WINDOW_MS) == STORE_FAILED) return {LOGIN_STORE_FAILED, 0};
    return {LOGIN_WRONG, 0};
}

LoginCheck Passed(const Credentials& login, const NameFacts& facts, const LoginDigest& digest, LoginResult result) {
    if (facts.Failures > 0 && ClearFailures(login.Name) == STORE_FAILED) return {LOGIN_STORE_FAILED, 0};
    std::lock_guard<std::mutex> hold(Logins.Lock);
    if (Logins.Remembered.size() >= LOGIN_REMEMBERED_MAX) Logins.Remembered.clear();
    Logins.Remembered[login.Name] = digest;
    return {result, 0};
}

// Whole seconds until a window that began at `oldestMs` has passed.
int64_t SecondsUntil(int64_t oldestMs, int64_t windowMs, int64_t nowMs) {
    return std::max<int64_t>(1, (oldestMs + windowMs - nowMs + 999) / 1000);
}

LoginCheck Check(const Credentials& login, const std::string& address, int64_t nowMs) {
    NameFacts facts;
    if (LookUpName(login.Name, nowMs - LOGIN_FAILURE_WINDOW_MS, facts) == STORE_FAILED) return {LOGIN_STORE_FAILED, 0};
    if (facts.Failures >= static_cast<int64_t>(LOGIN_FAILURES_ALLOWED))
        return {LOGIN_LIMITED, SecondsUntil(facts.OldestFailure, LOGIN_FAILURE_WINDOW_MS, nowMs)};
    if (!facts.Known) {
        if (login.Password.size() < LOGIN_PASSWORD_MIN) return Failed(login, nowMs);
        int64_t registered = 0;
        int64_t oldest = 0;
        if (CountRegistrations(address, nowMs - LOGIN_REGISTRATION_WINDOW_MS, registered, oldest) == STORE_FAILED)
            return {LOGIN_STORE_FAILED, 0};
        if (registered >= LOGIN_REGISTRATIONS_PER_ADDRESS)
            return {LOGIN_ADDRESS_LIMITED, SecondsUntil(oldest, LOGIN_REGISTRATION_WINDOW_MS, nowMs)};
        const std::string newHash = HashPassword(login.Password);
        if (newHash.empty()) return {LOGIN_STORE_FAILED, 0};
        const StoreResult added = AddPlayer(login.Name, newHash, nowMs / 1000);
        if (added == STORE_DONE) {
            if (AddRegistration(address, nowMs, nowMs - LOGIN_REGISTRATION_WINDOW_MS) == STORE_FAILED)
                return {LOGIN_STORE_FAILED, 0};
            return Passed(login, facts, Digest(login, newHash), LOGIN_REGISTERED);
        }
        // Another request, on this server or another, registered the name
        // meanwhile: check against its hash.
        if (added == STORE_FAILED || LookUpName(login.Name, nowMs - LOGIN_FAILURE_WINDOW_MS, facts) == STORE_FAILED ||
            !facts.Known)
            return {LOGIN_STORE_FAILED, 0};
    }
    const LoginDigest digest = Digest(login, facts.Hash);
    {
        std::lock_guard<std::mutex> hold(Logins.Lock);
        const auto remembered = Logins.Remembered.find(login.Name);
        if (remembered != Logins.Remembered.end() &&
            sodium_memcmp(remembered->second.data(), digest.data(), digest.size()) == 0)
            return {LOGIN_KNOWN, 0};
    }
    return Verify(facts.Hash, login.Password) ? Passed(login, facts, digest, LOGIN_KNOWN) : Failed(login, nowMs);
}

}  // namespace

void StartLogins() {
    crypto_generichash_keygen(Logins.DigestKey.data());
    Logins.HashesAtOnce = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2);
}

LoginCheck CheckLogin(const Credentials& login, const std::string& address, int64_t nowMs) {
    const LoginCheck check = Check(login, address, nowMs);
    CountLogin(check.Result);
    return check;
}
