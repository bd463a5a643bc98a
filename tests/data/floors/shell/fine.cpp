#include "game/runner.h"
#include "frame/frame.h"
#include "font_credits.h"
#include <string>
