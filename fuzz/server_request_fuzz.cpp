// Fuzz target for the score server's decoding of a request: the front door's
// reading and mending of a request head, and the decoders of the login and
// submission inputs and of a run's record text. The first byte picks what the
// rest is: a raw head; a raw input; or a name, a password and a record text
// (split at zero bytes) that the target scrambles into the two layers itself,
// so the decoders are reached past their checksums. Checks that a mended head
// ends its lines with CR LF alone, that whatever decodes holds only what
// a table file can carry, that a name the server registers reads back from a
// table as itself, and that a proxy's X-Forwarded-For list always gives one
// address. Built for libFuzzer with clang, and linked with a
// small replay main for the corpus test.
#include "game/game_names.h"
#include "scores/codec.h"
#include "scores/login.h"
#include "server/score_front.h"
#include "server/score_requests.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "request decoding broke a rule: %s\n", what);
    std::abort();
}

bool HasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const unsigned char code = static_cast<unsigned char>(c);
        return code < 32 || code == 127;
    });
}

void CheckHead(const std::string& bytes) {
    std::string head;
    const HeadResult result = MendHead(bytes, head);
    if (result != HEAD_COMPLETE) return;
    Require(head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0, "a head without its blank line");
    Require(head.size() <= 2 * FRONT_HEAD_MAX, "a head longer than twice the limit");
    for (size_t i = 0; i < head.size(); i++) {
        if (head[i] == '\n') Require(i > 0 && head[i - 1] == '\r', "a bare LF in a mended head");
    }
    Require(head.find("\r\n\r\n") == head.size() - 4, "a blank line inside a mended head");
}

// The same bytes as an X-Forwarded-For list from a trusted proxy: the client
// is always one address in its canonical text.
void CheckForwarded(const std::string& list) {
    const std::string client = ForwardedClient("127.0.0.2", list, {"127.0.0.2", "10.1.1.1"});
    Require(!client.empty() && CanonicalAddress(client) == client, "a client that is no canonical address");
}

void CheckLogin(const Credentials& login) {
    Require(!login.Name.empty() && login.Name.size() <= SCORE_NAME_MAX, "a name of a bad length");
    Require(!HasControl(login.Name) && login.Name.find('|') == std::string::npos, "a name that breaks a line");
    Require(login.Password.size() <= SCORE_PASSWORD_MAX, "a password too long");
    Require(login.Password.find_first_of("\r\n") == std::string::npos, "a password with a line break");
    // A name the server would register reads back from a table as itself.
    if (NameRefusal(login.Name).empty()) {
        Scores shown;
        shown.Name = login.Name;
        Require(RecordFromFields(RecordMainFields(shown), RecordBestFields(shown)).Name == login.Name,
                "a registrable name that a table reads back otherwise");
        Require(login.Name.find_first_of("<>") == std::string::npos, "a registrable name with markup");
    }
}

void CheckRun(const Credentials& login, Scores run) {
    Require(run.Score >= 0 && run.Score <= RECORD_SCORE_MAX, "a score out of range");
    Require(run.GameMode >= 0 && run.GameMode <= RECORD_GAME_MODE_MAX, "a game mode out of range");
    Require(run.Level >= 0 && run.Level <= RECORD_LEVEL_MAX, "a level out of range");
    Require(run.Quit == 0 || run.Quit == 1, "a quit mark out of range");
    for (size_t k = 1; k <= SCORE_BEST_SLOTS; k++) Require(run.Best[k] >= 0 && run.Best[k] <= RECORD_BEST_MAX, "a best value out of range");
    const int64_t table = TableNumber(run);
    Require(table >= 0 && table == run.GameMode + 100 * run.Level + 1000 * run.GameFlags, "a table number off");
    // As the server stores it: under the checked name.
    run.Name = login.Name;
    const std::string lines = TableLines(run);
    Require(std::count(lines.begin(), lines.end(), '\n') == 2 && lines.back() == '\n', "not two lines");
    Require(lines.find("\n\n") == std::string::npos, "a blank line in a table file");
    Require(std::count(lines.begin(), lines.end(), '|') == 7 + 29, "fields added or lost in the table lines");
    Require(!HasControl(lines.substr(0, lines.find('\n'))), "a control byte in a table line");
}

// Both decoders on one input; what decodes must be sound.
void CheckInput(const std::string& input) {
    Credentials login;
    if (DecodeLogin(input, login).empty()) CheckLogin(login);
    Submission submission;
    if (DecodeSubmission(input, submission).empty()) {
        CheckLogin(submission.Login);
        CheckRun(submission.Login, submission.Played);
    }
}

std::vector<std::string> SplitAtZeros(const std::string& text) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == '\0') parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    NameGame();
    BuildDefaultKey();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            CheckHead(rest);
            CheckForwarded(rest);
            break;
        case 1: CheckInput(rest); break;
        default: {
            std::vector<std::string> parts = SplitAtZeros(rest);
            parts.resize(std::max<size_t>(parts.size(), 3));
            const std::string& name = parts[0];
            const std::string inner = Scramble(name + "|" + parts[1], SCORE_CREDENTIAL_KEY);
            CheckInput(Scramble(name + "|" + inner, ""));
            CheckInput(Scramble(name + "|" + inner + "|" + parts[2], ""));
            // The record text alone, and a good login around a foreign name.
            Scores run;
            if (ParseRecordText(parts[2], SCORE_NAME_MAX, run).empty()) CheckRun({"Hazel", "acorn"}, run);
            break;
        }
    }
    return 0;
}
