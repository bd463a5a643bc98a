// Decoding the score service's requests. The outer layer is scrambled under
// the default key, the credentials inside it under the credential key; a
// request is good only when both checksums hold, both layers name the same
// player and every number of the run lies in its range.
#include "server/score_requests.h"

#include "frame/game_info.h"
#include "media/media.h"
#include "scores/codec.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Only upper-case letters count as hexadecimal digits, so an input such as "0a" fails
// CheckHexInput.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The checks run in order and the first failure is the answer. Lengths are counted in bytes, so a
// 40-byte name passes and a 41-byte one fails.
std::string CheckName(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > SCORE_NAME_MAX) return "the name is longer than " + std::to_string(SCORE_NAME_MAX) + " bytes";
    if (HasControlCharacters(name)) return "the name has a line break or a control character";
    return "";
}

// The two layers of the credentials: `outer` is name + "|" + the inner hex.
std::string DecodeCredentials(const std::string& name, const std::string& innerHex, Credentials& login) {
    if (std::string error = CheckHexInput(innerHex); !error.empty()) return "the credentials: " + error;
    // A checksum mismatch comes back as the SCRAMBLE_FAILED value, not as an exception.
    const std::string inner = Unscramble(innerHex, SCORE_CREDENTIAL_KEY);
    if (inner == SCRAMBLE_FAILED) return "the credentials fail their checksum";
    const size_t bar = inner.find('|');
    if (bar == std::string::npos) return "the credentials have no password";
    // The inner name, up to its first bar, must equal the outer name byte for byte. An outer "Ann"
    // with an inner "Anna|pw" is refused.
    if (inner.compare(0, bar, name) != 0 || bar != name.size()) return "the names of the two layers differ";
    // The name is checked only after the two layers agree, so a mismatch is reported first.
    if (std::string error = CheckName(name); !error.empty()) return error;
    login.Name = name;
    // The password is everything after the first bar, so it may contain bars itself: "Ann|a|b"
    // gives "a|b". An empty password is not refused here.
    login.Password = inner.substr(bar + 1);
    if (login.Password.size() > SCORE_PASSWORD_MAX)
        return "the password is longer than " + std::to_string(SCORE_PASSWORD_MAX) + " bytes";
    // Only CR and LF are refused; other control bytes stay in the password.
    if (login.Password.find_first_of("\r\n") != std::string::npos) return "the password has a line break";
    return "";
}

// The outer layer split at its first bar: the name, and what follows it.
std::string DecodeOuter(const std::string& input, std::string& name, std::string& rest) {
    if (std::string error = CheckHexInput(input); !error.empty()) return "the input: " + error;
    const std::string outer = Unscramble(input, "");
    if (outer == SCRAMBLE_FAILED) return "the input fails its checksum";
    const size_t bar = outer.find('|');
    if (bar == std::string::npos) return "the input has no credentials";
    // The rest keeps any later bars, which DecodeSubmission splits again.
    name = outer.substr(0, bar);
    rest = outer.substr(bar + 1);
    return "";
}

}  // namespace

// The order sets the message: "0a" is not upper-case, and "0A1" has an odd number of digits.
std::string CheckHexInput(const std::string& input) {
    if (input.empty()) return "it is empty";
    for (const char c : input)
        if (!IsHexDigit(c)) return "it is not upper-case hexadecimal";
    if (input.size() % 2 != 0) return "it has an odd number of digits";
    return "";
}

std::string CheckWeek(const std::string& week) {
    int64_t number = 0;
    // A leading minus is refused even when it parses, so "-0" never matches week 0.
    if (!ParsePlainInteger(week, number) || week.front() == '-') return "the week is not a number";
    if (number != GameInfo.WeekNumber) return "wrong week: this server keeps week " + std::to_string(GameInfo.WeekNumber);
    return "";
}

std::string DecodeLogin(const std::string& input, Credentials& login) {
    std::string name;
    std::string innerHex;
    if (std::string error = DecodeOuter(input, name, innerHex); !error.empty()) return error;
    return DecodeCredentials(name, innerHex, login);
}

std::string DecodeSubmission(const std::string& input, Submission& submission) {
    std::string name;
    std::string rest;
    if (std::string error = DecodeOuter(input, name, rest); !error.empty()) return error;
    // The inner hex has no bars, so the first bar of the rest ends it; the record text follows.
    const size_t bar = rest.find('|');
    if (bar == std::string::npos) return "the input has no record";
    if (std::string error = DecodeCredentials(name, rest.substr(0, bar), submission.Login); !error.empty())
        return error;
    return ParseRecordText(rest.substr(bar + 1), SCORE_NAME_MAX, submission.Played);
}

std::string CanonicalAddress(const std::string& text) {
    in_addr four{};
    in6_addr six{};
    char shown[INET6_ADDRSTRLEN] = "";
    if (inet_pton(AF_INET, text.c_str(), &four) == 1) return inet_ntop(AF_INET, &four, shown, sizeof shown);
    if (inet_pton(AF_INET6, text.c_str(), &six) != 1) return "";
    if (IN6_IS_ADDR_V4MAPPED(&six)) {
        // The last four bytes of a mapped IPv6 address hold the IPv4 address.
        std::memcpy(&four, six.s6_addr + 12, sizeof four);
        return inet_ntop(AF_INET, &four, shown, sizeof shown);
    }
    return inet_ntop(AF_INET6, &six, shown, sizeof shown);
}

std::string ForwardedClient(const std::string& peer, const std::string& forwardedFor,
                            const std::vector<std::string>& trusted) {
    auto isTrusted = [&](const std::string& address) {
        return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
    };
    std::string client = CanonicalAddress(peer);
    // A peer that is no address is kept as it came, so it counts as trusted only if it is listed
    // verbatim.
    if (client.empty()) client = peer;
    // An untrusted peer's X-Forwarded-For is ignored.
    if (!isTrusted(client) || forwardedFor.empty()) return client;
    // From the right: each hop a trusted proxy added, until one it did not trust.
    const std::vector<std::string> hops = GetFields(forwardedFor, ",");
    for (auto hop = hops.rbegin(); hop != hops.rend() && isTrusted(client); ++hop) {
        const std::string address = CanonicalAddress(Trim(*hop));
        // A bad entry ends the walk and keeps the last good address.
        if (address.empty()) break;
        client = address;
    }
    return client;
}
