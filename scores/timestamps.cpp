// Timestamps: year, month, day, hour, minute and second packed as one number
// with 31-day months and 12-month years, and the two texts that unpack it.
#include "scores/timestamps.h"

#include "media/media.h"

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;

const char* const MONTH_NAMES = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

// The absolute value of the leading number of a few characters.
int64_t NumberAt(const std::string& text, int start, int length) {
    const int64_t value = ToInt(Mid(text, start, length));
    return value < 0 ? -value : value;
}

std::string TwoDigits(int64_t value) { return Right("00" + std::to_string(value), 2); }

}  // namespace

int64_t MakeTimestamp(const std::string& dateText) {
    const std::string date = Upper(dateText.empty() ? CurrentDateText() : dateText);
    const int64_t year = NumberAt(date, 8, 4);
    const std::string monthName = Mid(date, 4, 3);
    int64_t month = 0;
    for (int k = 0; k < 12 && monthName.size() == 3; k++) {
        if (monthName == std::string(MONTH_NAMES + k * 3, 3)) month = k + 1;
    }
    const int64_t day = NumberAt(date, 1, 2);
    const std::string time = CurrentTimeText();
    const int64_t hour = NumberAt(time, 1, 2);
    const int64_t minute = NumberAt(time, 4, 2);
    const int64_t second = NumberAt(time, 7, 2);
    return ((((year * 12 + month) * 31 + day) * 24 + hour) * 60 + minute) * 60 + second;
}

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
