/*
 * Table-driven test of ComputeRemainingTime: each case fills one weekday's schedule row and that
 * weekday's quota, passes the time of day and the seconds already used, and checks both results,
 * nContinuous (the unbroken allowed run from now) and nToday (all time still usable today).
 */
#include "engine/RemainingTime.h"
#include "EngineFakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace hk {
namespace {

using test::Allow;

struct Case {
    const char* name;
    int weekday, hour, minute, second;
    std::function<void(WeekSchedule&)> schedule;  // of the weekday's row
    int quotaHours, used;
    int continuous, today;
};

TEST(RemainingTime, Cases) {
    // Half-hour slots 0 to 31 of row 0, which the cases treat as 08:00 to 24:00, so a whole day is
    // 32 × 1800 = 57600 s.
    const auto all = [](WeekSchedule& s) { Allow(s, 0, 0, 31); };
    // In the first case 10:15:20 lies in slot 4 (10:00 to 10:30): 880 s remain there and slot 5 is
    // closed, so the run is 880; today is min(quota 7200 − 3600, 880 + 26 × 1800) = 3600.
    const Case cases[] = {
        {"worked example: 10:15:20, slot 5 closed, 2 h quota, 1 h used", 1, 10, 15, 20,
         [](WeekSchedule& s) { Allow(s, 0, 4, 4); Allow(s, 0, 6, 31); }, 2, 3600, 880, 3600},
        {"08:00 all day allowed, 16 h", 1, 8, 0, 0, all, 16, 0, 57600, 57600},
        {"minute 30 opens the second half hour: slot 5 allowed", 1, 10, 30, 0,
         [](WeekSchedule& s) { Allow(s, 0, 5, 5); }, 24, 0, 1800, 1800 + 26 * 1800},
        {"minute 30 with slot 5 closed, slot 4 allowed", 1, 10, 30, 0,
         [](WeekSchedule& s) { Allow(s, 0, 4, 4); Allow(s, 0, 6, 31); }, 24, 0, 0, 26 * 1800},
        {"last second of the day", 1, 23, 59, 59, all, 24, 0, 1, 1},
        {"current slot closed, later ones allowed", 1, 9, 10, 0, [](WeekSchedule& s) { Allow(s, 0, 3, 31); }, 24, 0,
         0, 29 * 1800},
        {"same, bounded by the quota", 1, 9, 10, 0, [](WeekSchedule& s) { Allow(s, 0, 3, 31); }, 10, 0, 0, 36000},
        {"run ends at the first closed slot", 1, 14, 0, 0, [](WeekSchedule& s) { Allow(s, 0, 12, 15); Allow(s, 0, 17, 31); },
         24, 0, 4 * 1800, 20 * 1800},
        {"run bounded by what is left of the quota", 1, 14, 0, 0, all, 2, 5000, 2200, 2200},
        {"quota 0", 1, 12, 0, 0, all, 0, 0, 0, 0},
        {"used above the quota", 1, 12, 0, 0, all, 1, 4000, 0, 0},
        {"night: no slot, whole day counted for today", 1, 3, 0, 0, all, 24, 0, 0, 57600},
        {"night, bounded by the quota left", 1, 7, 59, 59, all, 5, 1000, 0, 17000},
        {"Sunday reads row 6, not row 0", 7, 12, 0, 0, [](WeekSchedule& s) { Allow(s, 6, 8, 8); Allow(s, 0, 0, 31); }, 24, 0, 1800,
         1800 + 23 * 1800},
    };
    for (const Case& c : cases) {
        WeekSchedule schedule;
        c.schedule(schedule);
        DayQuota quota;
        // The quota is indexed by weekday − 1, so Sunday (7) uses index 6, the same row the
        // schedule is read from.
        quota.hours[c.weekday - 1] = c.quotaHours;
        const RemainingTime r = ComputeRemainingTime(c.weekday, c.hour, c.minute, c.second, schedule, quota, c.used);
        EXPECT_EQ(r.nContinuous, c.continuous) << c.name;
        EXPECT_EQ(r.nToday, c.today) << c.name;
    }
}

}  // namespace
}  // namespace hk
