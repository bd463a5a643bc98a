#include "frame/bad.h"
#include "game/runner.h"
#include "media/media.h"
