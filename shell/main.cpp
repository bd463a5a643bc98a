// Program entry: the command line, then the program, which ends inside the
// closing screen; a start that cannot work returns its status here.
#include "shell/command_line.h"

int main(int argc, char** argv) { return RunFromCommandLine(argc, argv); }
