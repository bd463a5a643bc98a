// Credential checks with libsodium's argon2id (crypto_pwhash_str) and a
// per-name count of failures. A password that matched once is remembered as
// a keyed BLAKE2b digest, so the next request of the same player costs a
// digest, not another argon2id run; the digests never leave memory.
#include "server/score_logins.h"

#include "server/score_store.h"

#include <sodium.h>

LoginsState Logins;

namespace {

LoginDigest Digest(const Credentials& login) {
    // The name and password with a zero byte between, so no split of one
    // text into the two gives another's digest.
    const std::string text = login.Name + std::string(1, '\0') + login.Password;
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
        Logins.HashDone.wait(hold, [] { return Logins.HashesRunning < LOGIN_HASHES_AT_ONCE; });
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

void ForgetOldFailures(std::deque<std::chrono::steady_clock::time_point>& times,
                       std::chrono::steady_clock::time_point now) {
    while (!times.empty() && now - times.front() >= LOGIN_FAILURE_WINDOW) times.pop_front();
}

LoginCheck Failed(const Credentials& login, std::chrono::steady_clock::time_point now) {
    std::lock_guard<std::mutex> hold(Logins.Lock);
    // Names that failed long ago are dropped now and then, so a stream of
    // made-up names cannot grow the table without end.
    if (Logins.Failures.size() >= LOGIN_REMEMBERED_MAX) {
        for (auto entry = Logins.Failures.begin(); entry != Logins.Failures.end();) {
            ForgetOldFailures(entry->second, now);
            entry = entry->second.empty() ? Logins.Failures.erase(entry) : std::next(entry);
        }
    }
    Logins.Failures[login.Name].push_back(now);
    return {LOGIN_WRONG, 0};
}

LoginCheck Passed(const Credentials& login, const LoginDigest& digest, LoginResult result) {
    std::lock_guard<std::mutex> hold(Logins.Lock);
    Logins.Failures.erase(login.Name);
    if (Logins.Remembered.size() >= LOGIN_REMEMBERED_MAX) Logins.Remembered.clear();
    Logins.Remembered[login.Name] = digest;
    return {result, 0};
}

}  // namespace

void StartLogins() { crypto_generichash_keygen(Logins.DigestKey.data()); }

LoginCheck CheckLogin(const Credentials& login, std::chrono::steady_clock::time_point now) {
    const LoginDigest digest = Digest(login);
    {
        std::lock_guard<std::mutex> hold(Logins.Lock);
        const auto failures = Logins.Failures.find(login.Name);
        if (failures != Logins.Failures.end()) {
            ForgetOldFailures(failures->second, now);
            if (failures->second.size() >= LOGIN_FAILURES_ALLOWED) {
                const auto wait = LOGIN_FAILURE_WINDOW - (now - failures->second.front());
                const int64_t seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
                return {LOGIN_LIMITED, seconds};
            }
        }
        const auto remembered = Logins.Remembered.find(login.Name);
        if (remembered != Logins.Remembered.end() &&
            sodium_memcmp(remembered->second.data(), digest.data(), digest.size()) == 0)
            return {LOGIN_KNOWN, 0};
    }
    std::string hash;
    StoreResult found = FindPlayer(login.Name, hash);
    if (found == STORE_NONE) {
        if (login.Password.size() < LOGIN_PASSWORD_MIN) return Failed(login, now);
        const std::string newHash = HashPassword(login.Password);
        if (newHash.empty()) return {LOGIN_STORE_FAILED, 0};
        const StoreResult added = AddPlayer(login.Name, newHash);
        if (added == STORE_DONE) return Passed(login, digest, LOGIN_REGISTERED);
        // Another request registered the name meanwhile: check against its hash.
        found = added == STORE_NONE ? FindPlayer(login.Name, hash) : STORE_FAILED;
    }
    if (found != STORE_DONE) return {LOGIN_STORE_FAILED, 0};
    return Verify(hash, login.Password) ? Passed(login, digest, LOGIN_KNOWN) : Failed(login, now);
}
