// The date and time texts of a run's timestamp, with nothing of the
// platform, so the hiscore screen and the score server's pages read a
// timestamp alike.
#pragma once

#include <cstdint>
#include <string>

// "HH:MM:SS" of a timestamp; a negative one reads as 0.
std::string TimestampTime(int64_t timestamp);

// "DD-MM-YYYY" of a timestamp; "00-00-0000" below one day.
std::string TimestampDate(int64_t timestamp);
