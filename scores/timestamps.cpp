// Timestamps: year, month, day, hour, minute and second packed as one number
// with 31-day months and 12-month years, made from the date and the clock.
#include "scores/timestamps.h"

#include "media/media.h"

namespace {

const char* const MONTH_NAMES = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

// The absolute value of the leading number of a few characters.
int64_t NumberAt(const std::string& text, int start, int length) {
    const int64_t value = ToInt(Mid(text, start, length));
    return value < 0 ? -value : value;
}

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
