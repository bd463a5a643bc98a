// The score service's requests as data: the scrambled login and submission
// inputs and the week; the run inside a submission is read by the score
// record's own strict parser. Pure functions over texts, so the
// fuzz target drives them directly; everything a client sends is checked here
// before anything is looked up or stored. Leans on the game's codec.
#pragma once

#include "scores/score_record.h"

#include <cstdint>
#include <string>
#include <vector>

// The longest name and password the service keeps, in bytes.
constexpr size_t SCORE_NAME_MAX = 40;
constexpr size_t SCORE_PASSWORD_MAX = 128;

// The name and password both layers of a request agree on.
struct Credentials {
    std::string Name;
    std::string Password;
};

struct Submission {
    Credentials Login;
    Scores Played;
};

// Each decoder answers "" when the text is good, else what is wrong with it
// in a few words, for a 400 answer.

// Upper-case hexadecimal digits, an even number of them, at least one pair.
std::string CheckHexInput(const std::string& input);
// The week of a request: the decimal week number of this game.
std::string CheckWeek(const std::string& week);
// A login input: Scramble(name + "|" + Scramble(name + "|" + password, credential key), default key).
std::string DecodeLogin(const std::string& input, Credentials& login);
// A submission input: the login's two layers with "|" and the run's record text after the inner one.
std::string DecodeSubmission(const std::string& input, Submission& submission);

// The client's address for a connection from `peer`: `peer` itself unless it
// is one of `trusted`; then the rightmost address of `forwardedFor` (an
// X-Forwarded-For list) that is not itself a trusted proxy, the leftmost when
// all are. An entry that is no IPv4 or IPv6 address ends the search at the
// last good one, or `peer`. An IPv4 address mapped into IPv6 reads as IPv4.
std::string ForwardedClient(const std::string& peer, const std::string& forwardedFor,
                            const std::vector<std::string>& trusted);
// A numeric IPv4 or IPv6 address in its one canonical text ("" when it is none).
std::string CanonicalAddress(const std::string& text);
