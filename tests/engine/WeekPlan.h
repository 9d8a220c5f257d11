#pragma once
// The simulated week shared by the scenario tests: three limits with different schedules and
// quotas, the child's plan, and what must come of it, worked out by hand.

#include "EngineFakes.h"
#include "SimWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hk::test {

// Monday 2026-03-09 ... Sunday 2026-03-15.
constexpr int kFirstDay = 9;
inline int64_t Day(int d, int h = 0, int m = 0, int s = 0) { return At(2026, 3, kFirstDay + d, h, m, s); }

// Network: weekdays 16:00-20:00 and 1 h, weekends 10:00-14:00 and 2 h.
// Computer: every day 08:00-22:00; weekdays 10 h, weekends 12 h.
// Software: every day 15:00-22:00; weekdays 1 h, weekends 2 h.
inline void SetUpLimits(const std::function<void(int kind, const WeekSchedule&, const DayQuota&)>& put) {
    WeekSchedule net, power, soft;
    DayQuota netQ, powerQ, softQ;
    for (int row = 0; row < 7; ++row) {
        const bool weekend = row >= 5;
        if (weekend) Allow(net, row, 4, 11); else Allow(net, row, 16, 23);
        Allow(power, row, 0, 27);
        Allow(soft, row, 14, 27);
        netQ.hours[row] = weekend ? 2 : 1;
        powerQ.hours[row] = weekend ? 12 : 10;
        softQ.hours[row] = weekend ? 2 : 1;
    }
    put(1, net, netQ);
    put(2, power, powerQ);
    put(3, soft, softQ);
}

// The child's week: weekdays on at 08:00 and again at 18:15 after the shutdown, playing at 14:30
// and from 15:05; weekends on at 09:00, playing from 16:00.
inline void PlanWeek(test::SimWorld& world) {
    for (int d = 0; d < 7; ++d) {
        if (d < 5) {
            world.powerOn.push_back(Day(d, 8));
            world.powerOn.push_back(Day(d, 18, 15));
            world.game.push_back({Day(d, 14, 30), Day(d, 15)});
            world.game.push_back({Day(d, 15, 5), Day(d, 17)});
        } else {
            world.powerOn.push_back(Day(d, 9));
            world.game.push_back({Day(d, 16), Day(d, 19)});
        }
    }
}

inline std::vector<std::string> ExpectedLog() {
    // Worked out by hand. Program start at hh:00:00.000, first tick 100 ms later, then every 60 s
    // (the second tick counts 59 s), countdown end 120.5 s after the countdown opens.
    const std::vector<std::string> weekday = {
        "08:00:00.000 start",
        // Network: no slot before 16:00, so its countdown runs at once; 179 s counted.
        "08:01:00.000 countdown k1 120", "08:01:00.000 notice k1 120 countdown", "08:03:00.500 net off",
        // The game in a closed slot: straight to the countdown, 120 s counted.
        "14:30:00.000 countdown k3 120", "14:30:00.000 notice k3 120 countdown", "14:32:00.500 terminate 1",
        // Again from 15:05 (a gap tick first): 3480 s left, warning at 1200, countdown at 120.
        "15:43:00.000 notice k3 1200 warning", "16:01:00.000 countdown k3 120", "16:01:00.000 notice k3 120 countdown",
        "16:03:00.500 terminate 1",
        // Network on at 16:00 with 3421 s of quota left.
        "16:38:00.000 notice k1 1141 warning", "16:56:00.000 countdown k1 120", "16:56:00.000 notice k1 120 countdown",
        "16:58:00.500 net off",
        // Computer: 10 h from 08:00 (less the second tick's lost second).
        "17:41:00.000 notice k2 1141 warning", "17:59:00.000 countdown k2 120", "17:59:00.000 notice k2 120 countdown",
        "18:01:00.500 shutdown",
        // Back on: the day's counts continue, so both limits count down again at once.
        "18:15:00.000 start", "18:16:00.000 countdown k1 120", "18:16:00.000 notice k1 120 countdown",
        "18:16:00.000 countdown k2 120", "18:16:00.000 notice k2 120 countdown", "18:18:00.500 net off",
        "18:18:00.500 shutdown",
    };
    const std::vector<std::string> weekend = {
        "09:00:00.000 start",
        "09:01:00.000 countdown k1 120", "09:01:00.000 notice k1 120 countdown", "09:03:00.500 net off",
        "11:38:00.000 notice k1 1141 warning", "11:56:00.000 countdown k1 120", "11:56:00.000 notice k1 120 countdown",
        "11:58:00.500 net off",
        "17:40:00.000 notice k3 1200 warning", "17:58:00.000 countdown k3 120", "17:58:00.000 notice k3 120 countdown",
        "18:00:00.500 terminate 1",
        "20:41:00.000 notice k2 1141 warning", "20:59:00.000 countdown k2 120", "20:59:00.000 notice k2 120 countdown",
        "21:01:00.500 shutdown",
    };
    const char* names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    std::vector<std::string> out;
    for (int d = 0; d < 7; ++d)
        for (const std::string& line : d < 5 ? weekday : weekend) out.push_back(std::string(names[d]) + " " + line);
    return out;
}

using Hours = std::map<int, int>;

// The stored per-hour report of every day, per limit.
inline Hours ExpectedHours(int kind, bool weekend) {
    Hours h;
    switch (kind) {
        case 1: h = weekend ? Hours{{9, 179}, {10, 3600}, {11, 3480}} : Hours{{8, 179}, {16, 3480}, {18, 179}}; break;
        case 2:
            if (weekend) {
                h = {{9, 3599}, {21, 60}};
                for (int hour = 10; hour <= 20; ++hour) h[hour] = 3600;
            } else {
                h = {{8, 3599}, {18, 60 + 179}};
                for (int hour = 9; hour <= 17; ++hour) h[hour] = 3600;
            }
            break;
        case 3: h = weekend ? Hours{{16, 3600}, {17, 3600}} : Hours{{14, 120}, {15, 3300}, {16, 180}}; break;
    }
    return h;
}

inline void ExpectStoredDay(const DayUsageReport& r, int day, const Hours& hours, const std::string& what) {
    EXPECT_EQ(r.YearNo, 2026) << what;
    EXPECT_EQ(r.MonthNo, 3) << what;
    EXPECT_EQ(r.DayNo, day) << what;
    int total = 0;
    for (int h = 0; h < 24; ++h) {
        const auto it = hours.find(h);
        EXPECT_EQ(r.Hour[h], it == hours.end() ? 0 : it->second) << what << ", hour " << h;
        total += r.Hour[h];
    }
    EXPECT_EQ(r.DayCount, total) << what;
}

}  // namespace hk::test
