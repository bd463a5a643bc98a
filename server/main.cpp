// shrew-score-server: the online score service of the game. Reads its
// options, opens the database and the listening socket, tells a service
// manager it is ready, and serves until SIGINT or SIGTERM, which it takes
// through a signalfd so that the front door stops accepting, the requests
// under way finish and the database closes before the program ends with
// status 0. Two commands beside serving: copy moves players and runs between
// any two databases, backup copies a live SQLite database.
#include "game/game_names.h"
#include "scores/codec.h"
#include "server/score_front.h"
#include "server/score_logins.h"
#include "server/score_notify.h"
#include "server/score_pages.h"
#include "server/score_service.h"
#include "server/score_store.h"

#include <poll.h>
#include <signal.h>
#include <sodium.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const SERVER_NAME = "shrew-score-server";

const char* const SERVER_HELP =
    "usage: shrew-score-server [--listen ADDR:PORT] [--db DB] [--motd FILE] [--icon FILE] [limits]\n"
    "       shrew-score-server copy --from DB --to DB\n"
    "       shrew-score-server backup --db FILE --out FILE\n"
    "The online score service of Ultra Merry Nimble Shrew: logins, submitted runs\n"
    "and the weekly tables, over HTTP, with /livez, /readyz and /metrics; the tables\n"
    "as web pages (/, /tables/N, /players/NAME) and JSON (/api/tables/N, /api/players/NAME).\n"
    "  --listen ADDR:PORT  where to listen (default 127.0.0.1:8080; port 0 takes a free one)\n"
    "  --db DB             the database of players and runs: an SQLite file, made when\n"
    "                      missing (default ./scores.db), or a PostgreSQL connection URI\n"
    "                      (postgresql://... or postgres://...) that several servers share\n"
    "  --motd FILE         message lines sent after every good login, up to 19,\n"
    "                      empty lines skipped (default: none)\n"
    "  --icon FILE         a PNG of at most 64 KiB shown inline in the web pages' header\n"
    "                      (the game's Files/266/icon.png; default: an emblem drawn in CSS)\n"
    "  --help              show this help and leave\n"
    "limits, each the most a client gets before its connection is refused or closed:\n"
    "  --max-connections N          connections held at once, in all (default 10000);\n"
    "                               one more is answered 503 and closed\n"
    "  --connections-per-address N  connections held at once from one client address\n"
    "                               (default 32; a trusted proxy's are not counted)\n"
    "  --first-byte-wait S          seconds a new connection may stay silent (default 5)\n"
    "  --request-wait S             seconds for a request's whole head and body (default 10;\n"
    "                               after that 408)\n"
    "  --trust-proxy ADDR           a proxy in front (such as nginx), by its numeric address,\n"
    "                               whose X-Forwarded-For names the client; repeat for\n"
    "                               more (default: none, and the header is ignored)\n"
    "  --registrations-per-hour N   new names one client address registers in an hour\n"
    "                               (default 10)\n"

    "copy adds the players and runs of one database to another (either engine);\n"
    "backup copies an SQLite database, while servers use it, into a new file.\n"
    "SIGINT or SIGTERM ends the server once the requests under way are answered.\n";

struct ServerOptions {
    std::string Command;
    std::string Listen = "127.0.0.1:8080";
    std::string Database = "scores.db";
    std::string MessageFile;
    std::string IconFile;
    std::string From;
    std::string To;
    std::string Out;
};

// A database as the server names it in its output: a PostgreSQL URI
// without the user and password before its host, nor a password among its
// parameters.
std::string Shown(const std::string& where) {
    const size_t scheme = where.find("://");
    if (scheme == std::string::npos || StoreDriverFor(where).name != PostgresStoreDriver.name) return where;
    const size_t start = scheme + 3;
    const size_t at = where.find('@', start);
    std::string shown = at == std::string::npos || at > where.find('/', start)
                            ? where
                            : where.substr(0, start) + where.substr(at + 1);
    for (size_t key = shown.find("password="); key != std::string::npos; key = shown.find("password=", key + 1)) {
        if (key == 0 || (shown[key - 1] != '?' && shown[key - 1] != '&')) continue;
        const size_t end = shown.find('&', key);
        shown.replace(key + 9, end == std::string::npos ? std::string::npos : end - key - 9, "...");
    }
    return shown;
}

int Fail(const std::string& what, int status) {
    std::fprintf(stderr, "%s: %s\n", SERVER_NAME, what.c_str());
    return status;
}

// Whether `option` is one of the limits: the front's or the logins'.
bool IsLimit(const std::string& option) {
    return option == "--max-connections" || option == "--connections-per-address" ||
           option == "--first-byte-wait" || option == "--request-wait" || option == "--trust-proxy" ||
           option == "--registrations-per-hour";
}

// A limit from the command line, straight into the front's or the logins'
// record; "" when its value is good, else why not.
std::string SetLimit(const std::string& option, const std::string& text) {
    if (option == "--trust-proxy") return TrustProxy(text);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    const bool number = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos && *end == '\0';
    if (option == "--registrations-per-hour") {
        if (!number || value > 1000000 || value != std::floor(value))
            return option + " takes a whole number from 0 to 1000000, not " + text;
        Logins.RegistrationsPerHour = static_cast<int64_t>(value);
        return "";
    }
    if (option == "--max-connections" || option == "--connections-per-address") {
        if (!number || value < 1 || value > 1000000 || value != std::floor(value))
            return option + " takes a whole number from 1 to 1000000, not " + text;
        (option == "--max-connections" ? Front.MaxConnections : Front.ConnectionsPerAddress) = static_cast<int>(value);
        return "";
    }
    if (!number || value <= 0 || value > 3600) return option + " takes seconds above 0 and at most 3600, not " + text;
    (option == "--first-byte-wait" ? Front.FirstByteWait : Front.RequestWait) = value;
    return "";
}

// -1 to go on, else the status to leave with.
int ReadOptions(int argc, char** argv, ServerOptions& options) {
    int first = 1;
    if (argc > 1 && (std::strcmp(argv[1], "copy") == 0 || std::strcmp(argv[1], "backup") == 0)) {
        options.Command = argv[1];
        first = 2;
    }
    // The options each command takes.
    const bool serving = options.Command.empty();
    const bool copying = options.Command == "copy";
    const bool backing = options.Command == "backup";
    for (int i = first; i < argc; i++) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(SERVER_HELP, stdout);
            return 0;
        }
        if (serving && IsLimit(option)) {
            if (i + 1 >= argc) return Fail(option + " needs a value (try --help)", 2);
            if (std::string error = SetLimit(option, argv[++i]); !error.empty()) return Fail(error, 2);
            continue;
        }
        std::string* value = option == "--listen" && serving           ? &options.Listen
                             : option == "--db" && (serving || backing) ? &options.Database
                             : option == "--motd" && serving           ? &options.MessageFile
                             : option == "--icon" && serving           ? &options.IconFile
                             : option == "--from" && copying           ? &options.From
                             : option == "--to" && copying             ? &options.To
                             : option == "--out" && backing            ? &options.Out
                                                                       : nullptr;
        if (value == nullptr) return Fail("unknown option " + option + " (try --help)", 2);
        if (i + 1 >= argc) return Fail(option + " needs a value (try --help)", 2);
        *value = argv[++i];
    }
    if (copying && (options.From.empty() || options.To.empty())) return Fail("copy needs --from and --to", 2);
    if (backing && options.Out.empty()) return Fail("backup needs --out", 2);
    return -1;
}

// Adds every player and run of one database to another; players already
// there keep their hash, runs already there are not doubled.
int Copy(const ServerOptions& options) {
    if (std::string error = OpenScoreStore(options.From); !error.empty())
        return Fail("cannot open the database " + Shown(options.From) + ": " + error, 1);
    std::vector<StoredPlayer> players;
    std::vector<StoredRun> runs;
    const bool read = AllPlayers(players) == STORE_DONE && AllRuns(runs) == STORE_DONE;
    CloseScoreStore();
    if (!read) return Fail("cannot read the database " + Shown(options.From), 1);
    if (std::string error = OpenScoreStore(options.To); !error.empty())
        return Fail("cannot open the database " + Shown(options.To) + ": " + error, 1);
    int addedPlayers = 0;
    int addedRuns = 0;
    StoreResult result = STORE_DONE;
    for (size_t k = 0; k < players.size() && result != STORE_FAILED; k++) {
        result = AddPlayer(players[k].Name, players[k].Hash, players[k].Registered);
        addedPlayers += result == STORE_DONE ? 1 : 0;
    }
    for (size_t k = 0; k < runs.size() && result != STORE_FAILED; k++) {
        result = StoreRun(runs[k].Week, runs[k].Run, runs[k].Submitted);
        addedRuns += result == STORE_DONE ? 1 : 0;
    }
    CloseScoreStore();
    if (result == STORE_FAILED) return Fail("cannot write to the database " + Shown(options.To), 1);
    std::printf("%s: copied %d of %zu players and %d of %zu runs (the others were there already)\n", SERVER_NAME,
                addedPlayers, players.size(), addedRuns, runs.size());
    return 0;
}

int BackUp(const ServerOptions& options) {
    if (StoreDriverFor(options.Database).name != SqliteStoreDriver.name)
        return Fail("backup takes an SQLite database; use pg_dump for PostgreSQL", 2);
    if (std::string error = BackUpSqliteStore(options.Database, options.Out); !error.empty()) return Fail(error, 1);
    std::printf("%s: backed up %s to %s\n", SERVER_NAME, options.Database.c_str(), options.Out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    if (const int status = ReadOptions(argc, argv, options); status >= 0) return status;
    if (options.Command == "copy") return Copy(options);
    if (options.Command == "backup") return BackUp(options);
    if (sodium_init() < 0) return Fail("libsodium cannot start", 1);
    // The key is built once, before any thread reads it.
    NameGame();
    BuildDefaultKey();
    StartLogins();
    if (!options.MessageFile.empty())
        if (std::string error = ReadMessageLines(options.MessageFile); !error.empty()) return Fail(error, 1);
    if (!options.IconFile.empty())
        if (std::string error = ReadPagesIcon(options.IconFile); !error.empty()) return Fail(error, 1);

    // A client gone, or an output nobody reads, is not a reason to end.
    signal(SIGPIPE, SIG_IGN);
    if (std::string held = HoldDescriptors(); !held.empty()) std::printf("%s: %s\n", SERVER_NAME, held.c_str());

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
        return Fail("cannot open the database " + Shown(options.Database) + ": " + error, 1);
    std::string bound;
    if (std::string error = OpenFront(options.Listen, bound); !error.empty()) {
        CloseScoreStore();
        return Fail(error, 1);
    }
    std::printf("%s: listening on %s, database %s\n", SERVER_NAME, bound.c_str(), Shown(options.Database).c_str());
    std::fflush(stdout);
    NotifyServiceManager("READY=1");
    // STOPPING=1 as soon as a stop signal is waiting, while the front door
    // still finishes the requests under way; the signal stays for the front
    // to see, since only watching the descriptor does not take it.
    std::atomic<bool> served{false};
    std::thread stopping([stopSocket, &served] {
        pollfd entry{stopSocket, POLLIN, 0};
        while (!served && poll(&entry, 1, 200) <= 0) {
        }
        NotifyServiceManager("STOPPING=1");
    });

    ScoreHttp http;
    RunFront(stopSocket, [&http](httplib::Stream& stream) { http.AnswerOne(stream); });
    served = true;
    stopping.join();
    CloseScoreStore();
    close(stopSocket);
    std::printf("%s: stopped\n", SERVER_NAME);
    return 0;
}
