// shrew-score-server: the online score service of the game. Reads its
// options, opens the database and the listening socket, and serves until
// SIGINT or SIGTERM, which it takes through a signalfd so that the front
// door stops accepting, the requests under way finish and the database
// closes before the program ends with status 0.
#include "game/game_names.h"
#include "scores/codec.h"
#include "server/score_front.h"
#include "server/score_logins.h"
#include "server/score_service.h"
#include "server/score_store.h"

#include <signal.h>
#include <sodium.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const SERVER_NAME = "shrew-score-server";

const char* const SERVER_HELP =
    "usage: shrew-score-server [--listen ADDR:PORT] [--db FILE] [--motd FILE]\n"
    "The online score service of Ultra Merry Nimble Shrew: logins, submitted runs\n"
    "and the weekly tables, over HTTP.\n"
    "  --listen ADDR:PORT  where to listen (default 127.0.0.1:8080; port 0 takes a free one)\n"
    "  --db FILE           the SQLite database of players and runs, made when missing\n"
    "                      (default ./scores.db)\n"
    "  --motd FILE         message lines sent after every good login, up to 19,\n"
    "                      empty lines skipped (default: none)\n"
    "  --help              show this help and leave\n"
    "SIGINT or SIGTERM ends the server once the requests under way are answered.\n";

struct ServerOptions {
    std::string Listen = "127.0.0.1:8080";
    std::string Database = "scores.db";
    std::string MessageFile;
};

int Fail(const std::string& what, int status) {
    std::fprintf(stderr, "%s: %s\n", SERVER_NAME, what.c_str());
    return status;
}

// -1 to go on, else the status to leave with.
int ReadOptions(int argc, char** argv, ServerOptions& options) {
    for (int i = 1; i < argc; i++) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(SERVER_HELP, stdout);
            return 0;
        }
        std::string* value = option == "--listen" ? &options.Listen
                             : option == "--db"   ? &options.Database
                             : option == "--motd" ? &options.MessageFile
                                                  : nullptr;
        if (value == nullptr) return Fail("unknown option " + option + " (try --help)", 2);
        if (i + 1 >= argc) return Fail(option + " needs a value (try --help)", 2);
        *value = argv[++i];
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    if (const int status = ReadOptions(argc, argv, options); status >= 0) return status;
    if (sodium_init() < 0) return Fail("libsodium cannot start", 1);
    // The key is built once, before any thread reads it.
    NameGame();
    BuildDefaultKey();
    StartLogins();
    if (!options.MessageFile.empty())
        if (std::string error = ReadMessageLines(options.MessageFile); !error.empty()) return Fail(error, 1);

    // The signals arrive through a descriptor the front door watches; blocked
    // before any thread starts, so every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const int stopSocket = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (stopSocket < 0) return Fail(std::string("cannot watch for signals: ") + std::strerror(errno), 1);

    if (std::string error = OpenScoreStore(options.Database); !error.empty())
        return Fail("cannot open the database " + options.Database + ": " + error, 1);
    std::string bound;
    if (std::string error = OpenFront(options.Listen, bound); !error.empty()) {
        CloseScoreStore();
        return Fail(error, 1);
    }
    std::printf("%s: listening on %s, database %s\n", SERVER_NAME, bound.c_str(), options.Database.c_str());
    std::fflush(stdout);

    ScoreHttp http;
    RunFront(stopSocket, [&http](httplib::Stream& stream) { http.AnswerOne(stream); });
    CloseScoreStore();
    close(stopSocket);
    std::printf("%s: stopped\n", SERVER_NAME);
    return 0;
}
