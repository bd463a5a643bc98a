// Timestamps of score records: one signed 64-bit number per moment, counting
// every month as 31 days, so newer runs always compare larger; and the date
// and time texts the hiscore screen shows for them.
#pragma once

#include "scores/timestamp_text.h"

#include <cstdint>
#include <string>

// Now, or the time of day now on the given date ("05 Nov 2010"; "" = today).
int64_t MakeTimestamp(const std::string& dateText);
