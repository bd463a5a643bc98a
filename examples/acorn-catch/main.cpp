// Acorn Catch's entry: the game fills the game table, then the framework
// reads the command line and runs the program (title, games, settings,
// hiscores) until the closing screen ends it.
#include "acorn_catch.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
    DescribeAcornCatch();
    return RunFromCommandLine(argc, argv);
}
