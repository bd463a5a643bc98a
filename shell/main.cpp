// Program entry: no command line, no normal return; the program ends inside
// the closing screen.
#include "shell/startup.h"

int main() {
    RunProgram();
}
