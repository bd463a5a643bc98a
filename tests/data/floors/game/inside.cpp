#include "media/media_internal.h"
