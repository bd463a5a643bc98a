// The program's entry: the game fills the game table, then the framework
// reads the command line and runs the program, which ends inside the closing
// screen; a start that cannot work returns its status here.
#include "game/game_names.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
    DescribeGame();
    return RunFromCommandLine(argc, argv);
}
