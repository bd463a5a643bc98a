// Timestamps: the packed number built from the date and time texts, and the
// date and time texts read back from it, across month and year ends.
#include "media/media.h"
#include "scores/timestamps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

int64_t Packed(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    return ((((year * 12 + month) * 31 + day) * 24 + hour) * 60 + minute) * 60 + second;
}

class TimestampsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
    }
};

TEST_F(TimestampsTest, BothWays) {
    struct Case {
        int year, month, day, hour, minute, second;
        std::string date, time;
    };
    const std::vector<Case> cases = {
        {2010, 12, 31, 23, 59, 59, "31-12-2010", "23:59:59"},
        {2011, 1, 1, 0, 0, 0, "01-01-2011", "00:00:00"},
        {2026, 2, 28, 12, 5, 9, "28-02-2026", "12:05:09"},
        {2026, 7, 15, 7, 30, 1, "15-07-2026", "07:30:01"},
        {999, 6, 9, 1, 2, 3, "09-06-0999", "01:02:03"},
    };
    for (const Case& c : cases) {
        SetHeadlessDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
        const int64_t now = MakeTimestamp("");
        EXPECT_EQ(now, Packed(c.year, c.month, c.day, c.hour, c.minute, c.second)) << c.date;
        EXPECT_EQ(TimestampDate(now), c.date);
        EXPECT_EQ(TimestampTime(now), c.time);
    }
}

TEST_F(TimestampsTest, GivenDateTakesTheTimeOfDayFromNow) {
    SetHeadlessDateTime(2026, 3, 5, 14, 3, 9);
    struct Case {
        std::string text;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {"05 Nov 2010", Packed(2010, 11, 5, 14, 3, 9)},
        {"31 dec 2010", Packed(2010, 12, 31, 14, 3, 9)},
        // An unknown month name gives month 0.
        {"12 Foo 2011", Packed(2011, 0, 12, 14, 3, 9)},
        {"", Packed(2026, 3, 5, 14, 3, 9)},
        {"x", Packed(0, 0, 0, 14, 3, 9)},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeTimestamp(c.text), c.expected) << c.text;
}

TEST_F(TimestampsTest, NewYearSortsAfterTheOldYear) {
    SetHeadlessDateTime(2010, 12, 31, 23, 59, 59);
    const int64_t lastOf2010 = MakeTimestamp("");
    SetHeadlessDateTime(2011, 1, 1, 0, 0, 0);
    EXPECT_GT(MakeTimestamp(""), lastOf2010);
    // An unknown month sorts before every month of its year.
    EXPECT_LT(Packed(2011, 0, 31, 23, 59, 59), Packed(2011, 1, 1, 0, 0, 0));
    // Within one second, runs get equal timestamps.
    EXPECT_EQ(MakeTimestamp(""), MakeTimestamp(""));
}

TEST_F(TimestampsTest, TextsOfOddTimestamps) {
    struct Case {
        int64_t timestamp;
        std::string date, time;
    };
    const std::vector<Case> cases = {
        {0, "00-00-0000", "00:00:00"},
        {86399, "00-00-0000", "23:59:59"},
        {-5, "00-00-0000", "00:00:00"},
        {INT64_MIN, "00-00-0000", "00:00:00"},
        // Month 0 reads as December of the year before.
        {Packed(2011, 0, 12, 8, 0, 0), "12-12-2010", "08:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimestampDate(c.timestamp), c.date) << c.timestamp;
        EXPECT_EQ(TimestampTime(c.timestamp), c.time) << c.timestamp;
    }
    // The largest timestamp still gives texts of the usual shape.
    EXPECT_EQ(TimestampDate(INT64_MAX).size(), 10u);
    EXPECT_EQ(TimestampTime(INT64_MAX), "15:30:07");
}

}  // namespace
