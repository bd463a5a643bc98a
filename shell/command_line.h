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
    // What was wrong with the arguments; empty when nothing was.
    std::string error;
};

// Reads the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The help text --help prints.
std::string CommandLineHelp();

// The data tree to use, with a trailing slash: the one asked for, else the
// "Files/" beside the program (a build), else the installed one. Empty, with
// `problem` saying what was looked for, when there is none or it lacks the
// game folder.
std::string FindDataFolder(const std::string& requested, std::string& problem);

// The whole program from main: the exit status when it ends before the title
// (help, version, a refused argument, no data, no display); otherwise the
// program runs and ends inside the closing screen.
int RunFromCommandLine(int argc, char** argv);
