// Time: a millisecond count that wraps as 32 bits, sleeping, and the local
// date and time as the texts the program shows and stores.
#include "media/media_internal.h"

#include <cstdio>

int Millis() {
    EnsurePlatform();
    // Two's complement wrap: callers compare readings by difference.
    return static_cast<int>(Media.platform->Ticks());
}

void SleepMs(int ms) {
    if (ms <= 0) return;
    EnsurePlatform();
    // Idle time is when the renderer should draw what is queued: a software
    // rasteriser then works through the wait instead of inside the next Flip.
    if (Media.render) Media.render->Finish();
    Media.platform->Sleep(ms);
}

namespace {
const char* const MONTH_NAMES[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

std::string CurrentDateText() {
    EnsurePlatform();
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    Media.platform->LocalTime(year, month, day, hour, minute, second);
    if (month < 1 || month > 12) month = 1;
    char text[32];
    std::snprintf(text, sizeof text, "%02d %s %04d", day % 100, MONTH_NAMES[month - 1], year % 10000);
    return text;
}

std::string CurrentTimeText() {
    EnsurePlatform();
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    Media.platform->LocalTime(year, month, day, hour, minute, second);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
    return text;
}
