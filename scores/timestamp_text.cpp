// A timestamp packs year, month, day, hour, minute and second with 31-day
// months and 12-month years; these two texts unpack it.
#include "scores/timestamp_text.h"

#include "media/media.h"

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;

std::string TwoDigits(int64_t value) { return Right("00" + std::to_string(value), 2); }

}  // namespace

std::string TimestampTime(int64_t timestamp) {
    int64_t t = timestamp < 0 ? 0 : timestamp;
    const int64_t seconds = t % 60;
    t /= 60;
    const int64_t minutes = t % 60;
    t /= 60;
    const int64_t hours = t % 24;
    return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

std::string TimestampDate(int64_t timestamp) {
    const int64_t days = timestamp < 0 ? 0 : timestamp / SECONDS_PER_DAY;
    if (days == 0) return "00-00-0000";
    const int64_t day = (days - 1) % 31 + 1;
    const int64_t months = (days - day) / 31;
    // Month 0 (an unknown month name) reads as December of the year before.
    const int64_t month = months == 0 ? 12 : (months - 1) % 12 + 1;
    const int64_t year = months == 0 ? 0 : (months - month) / 12;
    return TwoDigits(day) + "-" + TwoDigits(month) + "-" + Right("0000" + std::to_string(year), 4);
}
