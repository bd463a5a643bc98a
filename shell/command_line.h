// The program's command line and what is checked before any window work:
// --help and --version answer and leave, an unknown option is refused, and a
// missing data tree, game folder or display is named in one line on stderr.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    bool help = false;
    bool version = false;
    // --data DIR: the data tree to read (the folder holding Common/ and the game folder).
    std::string dataFolder;
    // --online HOST[:PORT]: the score server (port 80 when none is given).
    std::string onlineHost;
    int onlinePort = 80;
    // What was wrong with the arguments; empty when nothing was.
    std::string error;
};

// Reads the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The help text --help prints.
std::string CommandLineHelp();

// The data tree to use, with a trailing slash: the one asked for, else the
// "Files/" beside the program (a build), else the installed one (then
// `installed` is set). Empty, with `problem` saying what was looked for, when
// there is none or it lacks the game folder.
std::string FindDataFolder(const std::string& requested, std::string& problem, bool& installed);

// Where the program writes its files for a data tree: "" for the tree itself
// (a build, or a tree given with --data that may be written), else the
// user's folder, made when missing. False when the tree may not be written
// and the user has no folder either.
bool ChooseUserFolder(const std::string& data, bool installed, std::string& userFolder);

// The whole program from main: the exit status when it ends before the title
// (help, version, a refused argument, no data, no display); otherwise the
// program runs and ends inside the closing screen.
int RunFromCommandLine(int argc, char** argv);
