// The command line. The checks run before the window opens, so a start that
// cannot work says why in one line and ends with an honest status: 2 for a
// refused argument, 1 for a missing data tree, game folder or display.
#include "shell/command_line.h"

#include "frame/game_info.h"
#include "media/media.h"
#include "shell/startup.h"

#include <cstdio>

namespace {

// A folder given on the command line, absolute and with a trailing slash.
std::string FolderPath(const std::string& folder) {
    // A relative folder is joined onto CurrentDirectory() and a slash is added, so "data" comes
    // back as the current directory followed by "data/"; an absolute "/opt/g" becomes "/opt/g/".
    std::string path = folder;
    if (path.empty() || path[0] != '/') path = CurrentDirectory() + path;
    if (path.back() != '/') path += '/';
    return path;
}

// HOST or HOST:PORT; false for an empty host or a port that is no number from 1 to 65535.
bool ReadServer(const std::string& server, std::string& host, int& port) {
    // The last colon splits host from port, so "a:b:8080" gives host "a:b" and port 8080; with no
    // colon, substr takes the whole string and the port stays 80.
    const size_t colon = server.rfind(':');
    host = server.substr(0, colon);
    port = 80;
    if (colon != std::string::npos) {
        const std::string digits = server.substr(colon + 1);
        // At most five digits keeps std::stoi from overflowing; "99999" still parses and is then
        // refused by the range test below, and "host:" fails here on its empty digits.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stoi(digits);
    }
    // Besides the range, the host must be non-empty and hold no space, slash or tab.
    return !host.empty() && port >= 1 && port <= 65535 && host.find_first_of(" /\t") == std::string::npos;
}

// Prints "program: message" on stderr and hands back the status, so the caller can return it in
// one statement.
int Refuse(const std::string& message, int status) {
    std::fprintf(stderr, "%s: %s\n", GameInfo.ProgramName.c_str(), message.c_str());
    return status;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // Reading stops at the first error, so later arguments are never looked at.
    for (size_t i = 0; i < args.size() && line.error.empty(); i++) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--data") {
            // The next argument is taken as the folder even if it starts with '-'; a repeated
            // --data keeps the last one.
            if (i + 1 >= args.size() || args[i + 1].empty()) line.error = "--data needs a folder";
            else line.dataFolder = args[++i];
        } else if (arg.rfind("--data=", 0) == 0) {
            // 7 is the length of "--data=".
            line.dataFolder = arg.substr(7);
            if (line.dataFolder.empty()) line.error = "--data needs a folder";
        } else if (arg == "--online" || arg.rfind("--online=", 0) == 0) {
            std::string server;
            // 9 is the length of "--online="; a bare --online as the last argument leaves the
            // server empty, which ReadServer refuses.
            if (arg != "--online") server = arg.substr(9);
            else if (i + 1 < args.size()) server = args[++i];
            if (!ReadServer(server, line.onlineHost, line.onlinePort))
                line.error = "--online needs HOST or HOST:PORT with a port from 1 to 65535";
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" also lands here.
            line.error = "unknown option '" + arg + "'";
        } else {
            line.error = "unexpected argument '" + arg + "'";
        }
    }
    return line;
}

std::string CommandLineHelp() {
    return "Usage: " + GameInfo.ProgramName + " [--data DIR] [--online HOST[:PORT]]\n" + GameInfo.HelpLine +
           "\n"
           "\n"
           "  --data DIR   read the game's data from DIR, the folder holding Common/ and " +
           GameFolderName() +
           "\n"
           "  --online HOST[:PORT]\n"
           "               offer the Online tab, with scores kept on that score server\n"
           "               (port 80 when none is given)\n"
           "  --help       show this help and leave\n"
           "  --version    show the version and leave\n"
           "\n"
           "Without --data the game reads the Files/ folder beside the program (a build)\n"
           "or the data it was installed with.\n";
}

std::string FindDataFolder(const std::string& requested, std::string& problem, bool& installed) {
    installed = false;
    std::vector<std::string> candidates;
    if (!requested.empty()) {
        candidates.push_back(FolderPath(requested));
    } else {
        candidates.push_back(ProgramDirectory() + "Files/");
        if (!GameInfo.InstalledData.empty()) candidates.push_back(ProgramDirectory() + GameInfo.InstalledData);
    }
    for (size_t i = 0; i < candidates.size(); i++) {
        const std::string& folder = candidates[i];
        // A candidate whose PathKind is not 2 is skipped, but the first that passes must hold the
        // game folder: a Files/ without it ends the search instead of falling back to the
        // installed data.
        if (PathKind(folder) != 2) continue;
        if (PathKind(folder + GameFolderName()) != 2) {
            problem = "no game folder: " + folder + GameFolderName() + " does not exist";
            return "";
        }
        // Only the second default candidate, the installed data, counts as installed; a folder
        // given with --data never does.
        installed = requested.empty() && i == 1;
        return folder;
    }
    problem = "no data folder: " + candidates.front() + " does not exist";
    // With two candidates both are named, as in "neither X nor Y exists".
    if (candidates.size() > 1) problem = "no data folder: neither " + candidates[0] + " nor " + candidates[1] + " exists";
    return "";
}

bool ChooseUserFolder(const std::string& data, bool installed, std::string& userFolder) {
    userFolder.clear();
    // An empty userFolder with true means the tree itself is written; this needs a non-installed
    // tree whose root and game folder are both writable.
    if (!installed && FolderWritable(data) && FolderWritable(data + GameFolderName())) return true;
    userFolder = UserDataFolder(GameInfo.ProgramName);
    return !userFolder.empty();
}

int RunFromCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) args.emplace_back(argv[i]);
    const CommandLine line = ParseCommandLine(args);
    // Errors win over --help, so "--help --bogus" exits with 2; --help is then checked before
    // --version when both are given.
    if (!line.error.empty()) return Refuse(line.error + " (try --help)", 2);
    if (line.help) {
        std::fputs(CommandLineHelp().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("%s %s\n", GameInfo.ProgramName.c_str(), GameInfo.Version.c_str());
        return 0;
    }

    std::string problem;
    bool installed = false;
    // The checks run in order: data tree, writable folder, display; the first failure is the one
    // reported.
    const std::string data = FindDataFolder(line.dataFolder, problem, installed);
    if (data.empty()) return Refuse(problem, 1);
    // A build writes into its own tree; an installed or read-only copy into the user's folder.
    if (!ChooseUserFolder(data, installed, GameInfo.UserFolder))
        return Refuse("no folder for the game's files: " + data + " may not be written and the user has no data folder (HOME)", 1);
    if (!DisplayAvailable())
        return Refuse("no display: the game needs a graphical desktop (DISPLAY or WAYLAND_DISPLAY is not set)", 1);

    // Startup receives the folder and server only after every check has passed, and termination
    // signals are caught before the program starts.
    Startup.DataFolder = data;
    Startup.OnlineHost = line.onlineHost;
    Startup.OnlinePort = line.onlinePort;
    CatchTerminationSignals();
    RunProgram();
}
