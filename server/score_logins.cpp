// Credential checks with libsodium's argon2id (crypto_pwhash_str) and the
// limits' counts the store keeps. A password that matched once is remembered
// as a keyed BLAKE2b digest of the name, the password and the hash it
// matched, so the next request of the same player costs a digest, not
// another argon2id run. The store is read on every check all the same: the
// digest admits only while the database holds that very hash and no limit
// holds the address back, and never while the database cannot be read. The
// digests never leave memory.
#include "server/score_logins.h"

#include "server/score_metrics.h"
#include "server/score_store.h"

#include <sodium.h>

#include <algorithm>
#include <thread>
#include <vector>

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

// The subjects the limits count.
std::string AddressSubject(const std::string& address) { return "address|" + address; }
std::string PairSubject(const std::string& address, const std::string& name) {
    // A name holds no "|": the request's outer layer ends it at the first one.
    return "pair|" + address + "|" + name;
}
std::string NameSubject(const std::string& name) { return "name|" + name; }
std::string RegistrationSubject(const std::string& address) { return "registrations|" + address; }

// One limit's window of buckets at `nowMs`.
struct Window {
    int64_t BucketMs;
    int64_t Buckets;
    int64_t Bucket(int64_t nowMs) const { return nowMs / BucketMs; }
    int64_t Since(int64_t nowMs) const { return Bucket(nowMs) - Buckets + 1; }
    // When the current bucket leaves the window.
    int64_t Expires(int64_t nowMs) const { return (Bucket(nowMs) + Buckets) * BucketMs; }
    // Whole seconds until the oldest bucket with hits leaves the window.
    int64_t RetrySeconds(const LimitCount& count, int64_t nowMs) const {
        const int64_t leaves = (count.OldestBucket + Buckets) * BucketMs;
        return std::max<int64_t>(1, (leaves - nowMs + 999) / 1000);
    }
};

constexpr Window FAILURES = {LOGIN_FAILURE_BUCKET_MS, LOGIN_FAILURE_BUCKETS};
constexpr Window REGISTRATIONS = {LOGIN_REGISTRATION_BUCKET_MS, LOGIN_REGISTRATION_BUCKETS};

// The counts a check reads, in this order.
enum { COUNT_ADDRESS, COUNT_PAIR, COUNT_NAME };

std::vector<LimitCount> FailureCounts(const Credentials& login, const std::string& address, int64_t nowMs) {
    const int64_t since = FAILURES.Since(nowMs);
    return {{AddressSubject(address), since},
            {PairSubject(address, login.Name), since},
            {NameSubject(login.Name), since}};
}

// Whether the counts (read before this attempt was counted, or after with
// `counted` its own hit among them) refuse the attempt.
LoginCheck Limited(const std::vector<LimitCount>& counts, bool known, int64_t counted, int64_t nowMs) {
    const LimitCount& address = counts[COUNT_ADDRESS];
    const LimitCount& pair = counts[COUNT_PAIR];
    if (address.Hits - counted >= LOGIN_FAILURES_PER_ADDRESS)
        return {LOGIN_ADDRESS_LIMITED, FAILURES.RetrySeconds(address, nowMs), ""};
    if (pair.Hits - counted >= LOGIN_FAILURES_PER_PAIR) return {LOGIN_LIMITED, FAILURES.RetrySeconds(pair, nowMs), ""};
    // Past the name's ceiling an address that guessed it waits; others do not.
    if (known && counts[COUNT_NAME].Hits - counted >= LOGIN_FAILURES_PER_NAME && pair.Hits - counted > 0)
        return {LOGIN_LIMITED, FAILURES.RetrySeconds(pair, nowMs), ""};
    return {LOGIN_KNOWN, 0, ""};
}

// Forgets the buckets that left their windows, once every few seconds on each server.
StoreResult ForgetOldCounts(int64_t nowMs) {
    int64_t last = Logins.ForgottenAtMs.load();
    if (nowMs - last < LOGIN_FORGET_EVERY_MS || !Logins.ForgottenAtMs.compare_exchange_strong(last, nowMs))
        return STORE_DONE;
    return ForgetLimits(nowMs) == STORE_FAILED ? STORE_FAILED : STORE_DONE;
}

LoginCheck Remember(const Credentials& login, const LoginDigest& digest, LoginResult result) {
    std::lock_guard<std::mutex> hold(Logins.Lock);
    if (Logins.Remembered.size() >= LOGIN_REMEMBERED_MAX) Logins.Remembered.clear();
    Logins.Remembered[login.Name] = digest;
    return {result, 0, ""};
}

// A new name: its registration counted first, then its hash and its row.
// `facts` gets the hash of whoever registered the name first when another
// request won the race; the answer is then LOGIN_KNOWN for the caller to check.
LoginCheck Register(const Credentials& login, const std::string& address, int64_t nowMs, NameFacts& facts) {
    if (std::string why = NameRefusal(login.Name); !why.empty()) return {LOGIN_NAME_REFUSED, 0, why};
    const std::vector<std::string> subject = {RegistrationSubject(address)};
    const int64_t bucket = REGISTRATIONS.Bucket(nowMs);
    const int64_t expires = REGISTRATIONS.Expires(nowMs);
    std::vector<LimitCount> counts = {{subject[0], REGISTRATIONS.Since(nowMs)}};
    if (AddLimitHits(subject, bucket, expires, 1) == STORE_FAILED || CountLimits(counts) == STORE_FAILED)
        return {LOGIN_STORE_FAILED, 0, ""};
    // Whatever does not end in a registration takes its count back.
    auto takeBack = [&](LoginCheck check) {
        if (AddLimitHits(subject, bucket, expires, -1) == STORE_FAILED) return LoginCheck{LOGIN_STORE_FAILED, 0, ""};
        return check;
    };
    if (counts[0].Hits > Logins.RegistrationsPerHour)
        return takeBack({LOGIN_REGISTRATIONS_LIMITED, REGISTRATIONS.RetrySeconds(counts[0], nowMs), ""});
    const std::string newHash = HashPassword(login.Password);
    if (newHash.empty()) return takeBack({LOGIN_STORE_FAILED, 0, ""});
    const StoreResult added = AddPlayer(login.Name, newHash, nowMs / 1000);
    if (added == STORE_DONE) return Remember(login, Digest(login, newHash), LOGIN_REGISTERED);
    // Another request, on this server or another, registered the name meanwhile.
    std::vector<LimitCount> none;
    if (added == STORE_FAILED || LookUpName(login.Name, none, facts) == STORE_FAILED || !facts.Known)
        return takeBack({LOGIN_STORE_FAILED, 0, ""});
    return takeBack({LOGIN_KNOWN, 0, ""});
}

LoginCheck Check(const Credentials& login, const std::string& address, int64_t nowMs) {
    if (ForgetOldCounts(nowMs) == STORE_FAILED) return {LOGIN_STORE_FAILED, 0, ""};
    std::vector<LimitCount> counts = FailureCounts(login, address, nowMs);
    NameFacts facts;
    if (LookUpName(login.Name, counts, facts) == STORE_FAILED) return {LOGIN_STORE_FAILED, 0, ""};
    if (LoginCheck limited = Limited(counts, facts.Known, 0, nowMs); limited.Result != LOGIN_KNOWN) return limited;
    const int64_t bucket = FAILURES.Bucket(nowMs);
    const int64_t expires = FAILURES.Expires(nowMs);
    if (!facts.Known) {
        // A made-up name with a short password costs its address one failure,
        // and nothing else: no name is held back by it.
        if (login.Password.size() < LOGIN_PASSWORD_MIN) {
            std::vector<LimitCount> own = {counts[COUNT_ADDRESS]};
            if (AddLimitHits({own[0].Subject}, bucket, expires, 1) == STORE_FAILED || CountLimits(own) == STORE_FAILED)
                return {LOGIN_STORE_FAILED, 0, ""};
            // Read back, so that failures sent at once stop at the limit too.
            if (own[0].Hits > LOGIN_FAILURES_PER_ADDRESS)
                return {LOGIN_ADDRESS_LIMITED, FAILURES.RetrySeconds(own[0], nowMs), ""};
            return {LOGIN_WRONG, 0, ""};
        }
        if (LoginCheck registered = Register(login, address, nowMs, facts); registered.Result != LOGIN_KNOWN)
            return registered;
    }
    const LoginDigest digest = Digest(login, facts.Hash);
    {
        std::lock_guard<std::mutex> hold(Logins.Lock);
        const auto remembered = Logins.Remembered.find(login.Name);
        if (remembered != Logins.Remembered.end() &&
            sodium_memcmp(remembered->second.data(), digest.data(), digest.size()) == 0)
            return {LOGIN_KNOWN, 0, ""};
    }
    // The attempt counts as a failure until its hash says otherwise, and is
    // refused when the counts, its own among them, pass a limit.
    std::vector<std::string> subjects;
    for (const LimitCount& count : counts) subjects.push_back(count.Subject);
    if (AddLimitHits(subjects, bucket, expires, 1) == STORE_FAILED || CountLimits(counts) == STORE_FAILED)
        return {LOGIN_STORE_FAILED, 0, ""};
    if (LoginCheck limited = Limited(counts, true, 1, nowMs); limited.Result != LOGIN_KNOWN) return limited;
    // No password shorter than a registration takes can match.
    if (login.Password.size() < LOGIN_PASSWORD_MIN || !Verify(facts.Hash, login.Password)) return {LOGIN_WRONG, 0, ""};
    // The right password: the address's and the name's counts take the
    // attempt back, and the address's guesses at this name are forgotten.
    if (AddLimitHits({subjects[COUNT_ADDRESS], subjects[COUNT_NAME]}, bucket, expires, -1) == STORE_FAILED ||
        ClearLimit(subjects[COUNT_PAIR]) == STORE_FAILED)
        return {LOGIN_STORE_FAILED, 0, ""};
    return Remember(login, digest, LOGIN_KNOWN);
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
