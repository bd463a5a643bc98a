#include "toy.h"
#include "shell/title.h"
#include "game/runner.h"
#include "examples/other/other.h"
