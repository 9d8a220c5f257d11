// A simulated week of the three limits, ticking every 60 s against a simulated clock.
#include "WeekPlan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace hk {
namespace {

using namespace test;

class FakeStoreWorld : public ::testing::Test {
protected:
    test::FakeLimitStore store;
    test::SimWorld world{Day(0)};

    void SetUp() override {
        SetUpLimits([this](int kind, const WeekSchedule& s, const DayQuota& q) {
            store.schedules[kind] = s;
            store.quotas[kind] = q;
        });
        world.openStore = [this](int y, int m, int d) -> ILimitStore& {
            store.Reopen(y, m, d);
            return store;
        };
        world.setGameRunning = [this](bool running) {
            store.running.clear();
            if (running) store.running.push_back({4242, "Game"});
        };
    }
};

TEST_F(FakeStoreWorld, AWeekOfThreeLimits) {
    PlanWeek(world);
    world.RunUntil(Day(7));

    EXPECT_EQ(world.log, ExpectedLog());
    for (int d = 0; d < 7; ++d) {
        for (int kind = 1; kind <= 3; ++kind) {
            ExpectStoredDay(store.db[kind][kFirstDay + d], kFirstDay + d, ExpectedHours(kind, d >= 5),
                            "day " + std::to_string(kFirstDay + d) + " kind " + std::to_string(kind));
        }
    }
}

TEST_F(FakeStoreWorld, AKillLosesNoMoreThanTheTickInProgress) {
    world.powerOn = {Day(0, 8), Day(0, 13, 40)};
    world.RunUntil(Day(0, 13, 37, 30));
    const int counted = world.Controller(2).Report().DayCount;
    EXPECT_EQ(counted, 337 * 60 - 1);  // ticks through 13:37:00
    world.Kill();                      // 30 s into the next tick: no orderly end

    EXPECT_EQ(store.db[2][kFirstDay].DayCount, counted);
    EXPECT_EQ(store.db[1][kFirstDay].DayCount, 179);

    world.RunUntil(Day(0, 13, 41, 30));
    ASSERT_TRUE(world.IsOn());
    // The day goes on from what was stored, not from a fresh quota.
    EXPECT_EQ(world.Controller(2).Report().DayCount, counted + 59);
    EXPECT_EQ(world.Controller(2).Report().Hour[13], 37 * 60 + 59);
}

}  // namespace
}  // namespace hk
