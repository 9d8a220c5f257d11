/*
 * Checks the calendar conversions both ways: valid dates and times turn into local seconds and
 * come back with the same fields and the right weekday, while fields that would not come back
 * unchanged are refused and leave the output alone.
 */
#include "engine/CalendarMath.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

TEST(CalendarMath, RoundTripsDatesAndGivesWeekday) {
    struct Case { int y, m, d, h, mi, s, dow; };
    // The cases span a leap day, dates before and after 1970 and a date past 2100; the weekday
    // counts from 0 for Sunday, so 1970-01-01, a Thursday, gives 4.
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, 4},    {2024, 2, 29, 23, 59, 59, 4}, {2000, 3, 1, 12, 0, 0, 3},
        {1899, 12, 30, 0, 0, 0, 6},  {2026, 12, 16, 8, 30, 0, 3},  {2106, 2, 7, 6, 28, 15, 0},
    };
    for (const Case& c : cases) {
        CalendarTime t;
        t.year = c.y; t.month = c.m; t.day = c.d; t.hour = c.h; t.minute = c.mi; t.second = c.s;
        int64_t secs = 0;
        ASSERT_TRUE(LocalSecondsFromCalendar(t, secs)) << c.y << "-" << c.m << "-" << c.d;
        const CalendarTime back = CalendarFromLocalSeconds(secs);
        EXPECT_EQ(back.year, c.y);
        EXPECT_EQ(back.month, c.m);
        EXPECT_EQ(back.day, c.d);
        EXPECT_EQ(back.hour, c.h);
        EXPECT_EQ(back.minute, c.mi);
        EXPECT_EQ(back.second, c.s);
        EXPECT_EQ(back.dayOfWeek, c.dow) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(CalendarMath, RejectsFieldsThatDoNotComeBackUnchanged) {
    struct Case { int y, m, d, h, mi, s; };
    // Each row breaks one rule: a leap day in a common year, a 31st in a 30-day month,
    // out-of-range fields, or year 10000.
    const Case bad[] = {{2023, 2, 29, 0, 0, 0}, {2024, 4, 31, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},
                        {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, 60}, {2024, 1, 0, 0, 0, 0},
                        {10000, 1, 1, 0, 0, 0}};
    for (const Case& c : bad) {
        CalendarTime t;
        t.year = c.y; t.month = c.m; t.day = c.d; t.hour = c.h; t.minute = c.mi; t.second = c.s;
        // A value unlike any valid result shows that a refusal leaves the output untouched.
        int64_t secs = 12345;
        EXPECT_FALSE(LocalSecondsFromCalendar(t, secs)) << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":" << c.mi
                                                        << ":" << c.s;
        EXPECT_EQ(secs, 12345);
    }
}

}  // namespace
}  // namespace hk
