#include "engine/CLocalTimer.h"
#include "EngineFakes.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

using test::At;

class LocalTimerTest : public ::testing::Test {
protected:
    test::FakeSystemClock system;
    test::FakeTicks ticks;
    test::FakeSync sync;
    test::FakeTimerHost host;
    CLocalTimer clock{system, ticks, sync, host};

    const int64_t kBase = At(2026, 3, 10, 12, 0, 0);
    int64_t realMs = 0;      // real time since the start, in ms
    int64_t systemShift = 0; // how far the system clock has been moved, seconds

    void SetUp() override {
        system.now = kBase;
        ticks.value = 1000;
    }
    // Lets ms of real time pass (system clock and tick counter alike) without a tick.
    void Pass(int64_t ms) {
        realMs += ms;
        ticks.value += static_cast<uint32_t>(ms);
        system.now = kBase + realMs / 1000 + systemShift;
    }
    void MoveSystemClock(int64_t secs) {
        systemShift += secs;
        system.now += secs;
    }
    void TickAfter(int64_t ms) {
        Pass(ms);
        clock.OnTick();
    }
    // Start, then the first tick (a synchronisation with the unchanged clock).
    void StartAndSettle() {
        clock.Start();
        TickAfter(10000);
        ASSERT_EQ(sync.calls, 1);
    }
};

TEST_F(LocalTimerTest, FollowsTheSystemClockOnlyWithinTwoMinutes) {
    struct Case { int64_t move; bool follows; };
    const Case cases[] = {{119, true}, {120, false}, {-119, true}, {-120, false}, {1, true}, {3600, false}};
    for (const Case& c : cases) {
        test::FakeSystemClock sys;
        test::FakeTicks tc;
        test::FakeSync sy;
        test::FakeTimerHost th;
        CLocalTimer lt(sys, tc, sy, th);
        sys.now = kBase;
        lt.Start();
        tc.value += 10000;
        sys.now += 10;
        lt.OnTick();  // first tick: synchronises with the unchanged clock
        sys.now += c.move;
        tc.value += 10000;
        sys.now += 10;
        lt.OnTick();
        const int64_t counted = kBase + 20;
        EXPECT_EQ(lt.NowSeconds(), c.follows ? counted + c.move : counted) << "moved " << c.move;
    }
}

TEST_F(LocalTimerTest, DropsTheMillisecondRemainderOfEachTick) {
    StartAndSettle();
    const int64_t trusted = clock.NowSeconds();
    MoveSystemClock(3600);  // far away: only the tick counter counts
    for (int i = 0; i < 10; ++i) TickAfter(10999);
    EXPECT_EQ(clock.NowSeconds(), trusted + 100);

    // Close to the system clock the trusted time simply follows it.
    MoveSystemClock(-3600);
    TickAfter(10999);
    EXPECT_EQ(clock.NowSeconds(), system.now);
}

TEST_F(LocalTimerTest, SynchronisesAtTheFirstTickThenEvery3600CountedSeconds) {
    clock.Start();
    EXPECT_EQ(host.lastPeriodMs, 10000);
    ASSERT_EQ(host.started.size(), 1u);
    TickAfter(0);  // nothing counted yet, still the first tick's sync
    EXPECT_EQ(sync.calls, 1);
    // The timer is stopped around the sync and started anew.
    EXPECT_EQ(host.killed, std::vector<unsigned>{1});
    EXPECT_EQ(host.started.size(), 2u);
    EXPECT_EQ(clock.TimerId(), 2u);

    sync.result = 0;  // a failed sync is not retried early
    for (int i = 0; i < 359; ++i) TickAfter(10000);
    EXPECT_EQ(sync.calls, 1);
    TickAfter(10000);
    EXPECT_EQ(sync.calls, 2);
    for (int i = 0; i < 359; ++i) TickAfter(10000);
    EXPECT_EQ(sync.calls, 2);

    // A pause of an hour or more is one large delta, counted in full, and makes a sync tick.
    MoveSystemClock(7200);  // keep the system clock out of reach to see the counted value
    const int64_t before = clock.NowSeconds();
    TickAfter(3700000);
    EXPECT_EQ(sync.calls, 3);
    EXPECT_EQ(clock.NowSeconds(), before + 3700);
}

TEST_F(LocalTimerTest, AMovedSystemClockIsTakenOverOnlyThroughASuccessfulSync) {
    struct Case { const char* name; int result; bool serverSetsClockBack; int64_t expectedShift; };
    const Case cases[] = {
        {"sync off (returns 1, clock untouched): moved time taken over", 1, false, 3600},
        {"sync on: clock set back from the server first", 1, true, 0},
        {"sync failed: own count kept", 0, false, 0},
    };
    for (const Case& c : cases) {
        test::FakeSystemClock sys;
        test::FakeTicks tc;
        test::FakeSync sy;
        test::FakeTimerHost th;
        CLocalTimer lt(sys, tc, sy, th);
        int64_t real = kBase;
        sys.now = real;
        lt.Start();
        tc.value += 10000; real += 10; sys.now = real;
        lt.OnTick();
        sys.now = real + 3600;  // the child moves the clock an hour ahead
        for (int i = 0; i < 358; ++i) {  // with the first tick's 10 s: 3590 counted
            tc.value += 10000; real += 10; sys.now = real + 3600;
            lt.OnTick();
            ASSERT_EQ(lt.NowSeconds(), real) << c.name;  // not followed
        }
        sy.result = c.result;
        if (c.serverSetsClockBack) sy.onSync = [&] { sys.now = real; };
        tc.value += 10000; real += 10; sys.now = real + 3600;
        lt.OnTick();
        EXPECT_EQ(sy.calls, 2) << c.name;
        EXPECT_EQ(lt.NowSeconds(), real + c.expectedShift) << c.name;
    }
}

TEST_F(LocalTimerTest, TickCounterWrapDoesNotDisturbTheDelta) {
    ticks.value = 0xFFFFF000u - 10000u;  // the settling tick leaves it 4096 ms before the wrap
    StartAndSettle();
    MoveSystemClock(3600);
    const int64_t trusted = clock.NowSeconds();
    TickAfter(10000);
    EXPECT_LT(ticks.value, 0x10000u);
    EXPECT_EQ(clock.NowSeconds(), trusted + 10);

    // The counter runs on through a suspend: a 30-day sleep is beyond the signed 32-bit range of
    // milliseconds but not the unsigned one, and is one long pause, not a step back in time.
    sync.result = 0;  // keep the counted value in view
    const int callsBefore = sync.calls;
    TickAfter(30LL * 86400 * 1000);
    EXPECT_EQ(clock.NowSeconds(), trusted + 10 + 30 * 86400);
    EXPECT_EQ(sync.calls, callsBefore + 1);
}

TEST_F(LocalTimerTest, InvalidTimeIsRepairedAtTheNextReadAndLeavesTheCallersRecordAlone) {
    system.fail = true;
    clock.Start();
    EXPECT_FALSE(clock.IsValid());
    CalendarTime record;
    record.year = 1234;
    EXPECT_FALSE(clock.GetNow(record));
    EXPECT_EQ(record.year, 1234);

    system.fail = false;
    system.now = At(2026, 3, 10, 12, 0, 5);
    ASSERT_TRUE(clock.GetNow(record));
    EXPECT_EQ(record.year, 2026);
    EXPECT_EQ(record.month, 3);
    EXPECT_EQ(record.day, 10);
    EXPECT_EQ(record.dayOfWeek, 2);  // a Tuesday
    EXPECT_EQ(record.hour, 12);
    EXPECT_EQ(record.second, 5);
    EXPECT_EQ(record.milliseconds, 0);

    // A tick while invalid only re-reads the system time.
    system.fail = true;
    TickAfter(10000);  // sync tick: the re-read fails, the value becomes invalid
    EXPECT_FALSE(clock.IsValid());
    system.fail = false;
    TickAfter(10000);
    EXPECT_TRUE(clock.IsValid());
    EXPECT_EQ(clock.NowSeconds(), system.now);
}

}  // namespace
}  // namespace hk
