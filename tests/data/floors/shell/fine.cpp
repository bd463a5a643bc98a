#include "online/online_scores.h"
#include "frame/frame.h"
#include "font_credits.h"
#include <string>
