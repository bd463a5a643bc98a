// Fuzz target for what the score server answers: any bytes as a response,
// cut to its body and read as a table file and as a login answer. Checks
// that a table gives at most 30 runs, each an online run (negative mode,
// no negative field), and that a login keeps at most 19 message lines, each
// trimmed. A line of blanks or control bytes is a spacer the tab leaves
// empty, so a kept line may be empty; only an empty line as it arrived ends
// the message.
#include "media/media.h"
#include "online/online_scores.h"
#include "scores/login.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "online answer broke a rule: %s\n", what);
    std::abort();
}

}  // namespace

// Nothing to set up: reading an answer needs no display, file or network.
extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string response(reinterpret_cast<const char*>(data), size);
    const std::string body = ResponseBody(response);
    Require(body.size() <= response.size(), "the body is longer than the response");

    for (const std::string& text : {body, response}) {
        const std::vector<Scores> runs = ParseOnlineTable(text);
        Require(runs.size() <= ONLINE_TABLE_RECORDS, "more than 30 runs");
        for (const Scores& run : runs) {
            Require(run.GameMode < 0, "an online run with a local mode");
            Require(run.Badges >= 0 && run.Level >= 0 && run.GameFlags >= 0 && run.Quit >= 0, "a negative field");
            for (size_t k = 1; k <= 30; k++) Require(run.Best[k] >= 0, "a negative best value");
        }

        Online = OnlineState{};
        ReadLoginAnswer(text);
        Require(Online.MotdCount >= 0 && Online.MotdCount <= ONLINE_MOTD_MAX, "too many message lines");
        Require(Online.LoggedIn == !Online.LoginFailed, "logged in and failed at once");
        for (int i = 1; i <= Online.MotdCount; i++)
            Require(Trim(Online.MotdLines[static_cast<size_t>(i)]) == Online.MotdLines[static_cast<size_t>(i)],
                    "a message line kept untrimmed");
    }
    return 0;
}
