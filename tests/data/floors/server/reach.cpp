#include "scores/codec.h"
#include "online/online_scores.h"
#include <httplib.h>
#include "game/game_names.h"
