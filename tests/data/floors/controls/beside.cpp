// Same floor, other folder.
#include "audio/settings.h"
#include <SDL.h>
