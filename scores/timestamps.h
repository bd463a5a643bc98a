// Timestamps of score records: one signed 64-bit number per moment, counting
// every month as 31 days, so newer runs always compare larger; and the date
// and time texts the hiscore screen shows for them.
#pragma once

#include <cstdint>
#include <string>

// Now, or the time of day now on the given date ("05 Nov 2010"; "" = today).
int64_t MakeTimestamp(const std::string& dateText);

// "HH:MM:SS" of a timestamp; a negative one reads as 0.
std::string TimestampTime(int64_t timestamp);

// "DD-MM-YYYY" of a timestamp; "00-00-0000" below one day.
std::string TimestampDate(int64_t timestamp);
