#include "engine/CLimitController.h"
#include "EngineFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numeric>

namespace hk {
namespace {

using test::Allow;
using test::At;

// 2026-03-10 is a Tuesday (schedule row 1).
constexpr int kRow = 1;
int64_t T(int h, int m, int s = 0) { return At(2026, 3, 10, h, m, s); }

class ControllerTest : public ::testing::Test {
protected:
    test::FakeLimitStore store;
    test::FakeTrustedClock clock;
    test::FakeTicks ticks;
    test::RecordingHost host;
    test::RecordingActions actions;
    std::unique_ptr<CLimitController> ctl;
    std::vector<std::string> log;

    void SetUp() override {
        for (int k = 1; k <= 3; ++k) {
            // 08:00-13:00 and 14:00-16:00 allowed, 24 h quota: the remainder follows the clock.
            Allow(store.schedules[k], kRow, 0, 9);
            Allow(store.schedules[k], kRow, 12, 15);
            store.quotas[k].hours[kRow] = 24;
        }
        actions.log = &log;
        store.onSave = [this](int, int) { log.push_back("save"); };
    }
    void Make(LimitKind kind, int64_t start) {
        clock.now = start;
        store.Reopen(2026, 3, CalendarFromLocalSeconds(start).day);
        ctl = std::make_unique<CLimitController>(kind, store, clock, ticks, host, actions);
        ctl->Start();
    }
    // The first tick, 100 ms after the start.
    void First() {
        ticks.value += 100;
        ctl->OnLimitTick(1);
    }
    void Tick(int64_t at, uint32_t ms = 60000) {
        clock.now = at;
        ticks.value += ms;
        ctl->OnLimitTick(0);
    }
    static int Sum(const DayUsageReport& r) { return std::accumulate(std::begin(r.Hour), std::end(r.Hour), 0); }
};

TEST_F(ControllerTest, CountsUseIntoHoursWithSplitsGapsAndDroppedRemainders) {
    struct Step { int64_t at; uint32_t ms; };
    struct Case {
        const char* name;
        uint32_t tick0;
        int64_t start;
        std::vector<Step> steps;
        std::map<int, int> hours;
        int hourIndex;
    };
    const Case cases[] = {
        {"hour split at 11:00:30", 0, T(10, 58, 30), {{T(10, 59, 30), 60000}, {T(11, 0, 30), 60000}},
         {{10, 90}, {11, 30}}, 11},
        {"gap tick of 95 s counts nothing but moves the hour", 0, T(10, 59, 0), {{T(11, 0, 35), 95000}}, {}, 11},
        {"89 s still counts, 90 s is a gap", 0, T(12, 0, 0), {{T(12, 1, 29), 89999}, {T(12, 2, 59), 90000}},
         {{12, 89}}, 12},
        {"the millisecond remainder is dropped each tick", 0, T(12, 0, 0),
         {{T(12, 1, 1), 60999}, {T(12, 2, 2), 60999}, {T(12, 3, 3), 60999}}, {{12, 180}}, 12},
        {"first tick 100 ms after start counts 0 s", 0, T(12, 0, 0), {{T(12, 0, 0), 100}}, {}, 12},
        {"clock ahead of the delta: no negative old-hour part", 0, T(10, 59, 30), {{T(11, 1, 30), 60000}},
         {{11, 60}}, 11},
        {"tick counter wrap", 0xFFFF8000u, T(12, 0, 0), {{T(12, 1, 0), 60000}}, {{12, 60}}, 12},
        {"a 30-day suspend is a gap, not negative use", 0, T(12, 0, 0), {{T(12, 1, 0), 2592000000u}}, {}, 12},
    };
    for (const Case& c : cases) {
        ticks.value = c.tick0;
        Make(kLimitPower, c.start);
        for (const Step& s : c.steps) Tick(s.at, s.ms);
        const DayUsageReport& r = ctl->Report();
        int total = 0;
        for (int h = 0; h < 24; ++h) {
            const auto it = c.hours.find(h);
            EXPECT_EQ(r.Hour[h], it == c.hours.end() ? 0 : it->second) << c.name << ", hour " << h;
            total += r.Hour[h];
        }
        EXPECT_EQ(r.DayCount, total) << c.name;
        EXPECT_EQ(ctl->HourIndex(), c.hourIndex) << c.name;
        // Mirror and database both hold the live count after a counting tick.
        EXPECT_EQ(store.mirror[2][10].DayCount, total) << c.name;
        EXPECT_EQ(store.db[2][10].DayCount, total) << c.name;
        store = test::FakeLimitStore();
        SetUp();
    }
}

TEST_F(ControllerTest, MidnightClosesTheOldDayAndStartsAFreshOne) {
    // Day 11's mirror still holds last month's row; it must not be continued.
    store.db[2][11] = DayUsageReport{2026, 2, 11, 5000, {}};
    Make(kLimitPower, T(23, 58, 20));
    Tick(T(23, 59, 20));
    const int savesBefore = store.saves;
    Tick(At(2026, 3, 11, 0, 0, 20));

    EXPECT_GT(store.saves, savesBefore);
    const DayUsageReport& old = store.db[2][10];
    EXPECT_EQ(old.DayNo, 10);
    EXPECT_EQ(old.Hour[23], 100);
    EXPECT_EQ(old.DayCount, 100);
    const DayUsageReport& now = ctl->Report();
    EXPECT_EQ(now.YearNo, 2026);
    EXPECT_EQ(now.MonthNo, 3);
    EXPECT_EQ(now.DayNo, 11);
    EXPECT_EQ(now.Hour[0], 20);
    EXPECT_EQ(now.DayCount, 20);
    EXPECT_EQ(store.mirror[2][11].DayCount, 20);
    EXPECT_EQ(ctl->ReportDay(), 11);

    // The clock set back across midnight continues the earlier day instead of zeroing it.
    Tick(T(23, 59, 40));
    EXPECT_EQ(ctl->ReportDay(), 10);
    EXPECT_EQ(ctl->Report().DayCount, 160);
    EXPECT_EQ(store.db[2][11].DayCount, 20);
}

TEST_F(ControllerTest, StartContinuesTodaysStoredCountOnlyForTheSameDate) {
    struct Case { const char* name; DayUsageReport stored; int expected; };
    const Case cases[] = {
        {"restart the same day", {2026, 3, 10, 7200, {}}, 7200},
        {"same day of month, earlier month", {2026, 2, 10, 7200, {}}, 0},
        {"same day of month, earlier year", {2025, 3, 10, 7200, {}}, 0},
    };
    for (const Case& c : cases) {
        store.db[2][10] = c.stored;
        store.db[2][10].Hour[9] = 7200;
        Make(kLimitPower, T(15, 0, 0));
        EXPECT_EQ(ctl->Report().DayCount, c.expected) << c.name;
        First();
        Tick(T(15, 1, 0));
        EXPECT_EQ(store.db[2][10].DayCount, c.expected + 60) << c.name;
        EXPECT_EQ(store.db[2][10].MonthNo, 3) << c.name;
    }
}

TEST_F(ControllerTest, WarnsOnceThenCountsDownAndShutsDownAfterSavingTheDay) {
    Make(kLimitPower, T(12, 34, 0));
    First();                  // 1560 s left
    Tick(T(12, 35, 0));       // 1500
    EXPECT_TRUE(host.Shown().empty());
    Tick(T(12, 41, 0));       // 1140: the one warning
    Tick(T(12, 42, 0));
    Tick(T(12, 50, 0));
    ASSERT_EQ(host.Shown().size(), 1u);
    const NoticeRequest w = host.Shown()[0];
    EXPECT_EQ(w.nKind, 2);
    EXPECT_EQ(w.nRemaining, 1140);
    EXPECT_EQ(w.bCountdown, 0);
    EXPECT_EQ(w.nShowMs, 5000);
    EXPECT_EQ(w.pNext, nullptr);
    EXPECT_TRUE(host.opened.empty());

    Tick(T(12, 58, 20));      // 100 s left: the countdown always lasts 120 s
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].seconds, 120);
    EXPECT_EQ(host.opened[0].kind, 2);
    EXPECT_EQ(host.opened[0].names, "");
    ASSERT_EQ(host.Shown().size(), 2u);
    EXPECT_EQ(host.Shown()[1].nRemaining, 120);
    EXPECT_EQ(host.Shown()[1].bCountdown, 1);
    EXPECT_EQ(host.Shown()[1].nShowMs, 3000);
    Tick(T(12, 59, 20));
    EXPECT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(actions.Count("shutdown"), 0);

    // The day's count reaches the database before the machine goes down.
    log.clear();
    ctl->OnCountdownExpired(host.opened[0].id);
    EXPECT_EQ(log, (std::vector<std::string>{"save", "shutdown"}));
    EXPECT_EQ(store.db[2][10].DayCount, ctl->Report().DayCount);
    // The window reports it is gone; the countdown is not repeated.
    ctl->OnNoticeClosed(host.opened[0].id);
    Tick(T(13, 0, 20));
    EXPECT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(actions.Count("shutdown"), 1);
}

TEST_F(ControllerTest, NoCountdownInTheFirstTick) {
    Make(kLimitPower, T(12, 59, 10));
    First();  // 50 s left
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(host.Shown().empty());
    Tick(T(13, 0, 10));
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].seconds, 120);
}

TEST_F(ControllerTest, DismissedCountdownIsNotRepeatedUntilTimeIsAllowedAgain) {
    Make(kLimitPower, T(12, 57, 0));
    First();
    Tick(T(12, 58, 30));
    ASSERT_EQ(host.opened.size(), 1u);
    ctl->OnNoticeClosed(host.opened[0].id);  // the close button
    EXPECT_FALSE(ctl->IsCountdownOpen());
    Tick(T(12, 59, 30));
    Tick(T(13, 0, 30));
    EXPECT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(actions.Count("shutdown"), 0);

    Tick(T(14, 0, 0));  // a new allowed period clears the flags
    EXPECT_FALSE(ctl->IsCountdownShown());
    Tick(T(15, 59, 0));  // straight from > 1200 to <= 120: no warning, countdown
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.Shown().size(), 3u);  // the first warning and two countdowns, no second warning
    EXPECT_EQ(host.Shown().back().bCountdown, 1);
}

TEST_F(ControllerTest, SwitchingOffDuringTheCountdownClosesItAndPreventsEnforcement) {
    Make(kLimitPower, T(12, 57, 0));
    First();
    Tick(T(12, 58, 30));
    ASSERT_EQ(host.opened.size(), 1u);
    const int id = host.opened[0].id;

    EXPECT_TRUE(ctl->SetStatus(0, true));
    ASSERT_EQ(host.closed.size(), 1u);
    EXPECT_EQ(host.closed[0], std::make_pair(id, false));
    EXPECT_EQ(host.notices.back().bCancel, 1);
    EXPECT_EQ(host.notices.back().nKind, 2);
    EXPECT_EQ(host.statuses.back().nEnabled, 0);
    EXPECT_EQ(host.statuses.back().nContinuous, 0);
    EXPECT_EQ(store.services[2].Status, 0);
    ctl->OnCountdownExpired(id);  // a late report of the closed window
    EXPECT_EQ(actions.Count("shutdown"), 0);
    EXPECT_FALSE(ctl->SetStatus(0, true));

    // On again with 120 s or less: a new countdown at once.
    EXPECT_TRUE(ctl->SetStatus(1, true));
    ASSERT_EQ(host.opened.size(), 2u);
    ctl->OnCountdownExpired(host.opened[1].id);
    EXPECT_EQ(actions.Count("shutdown"), 1);
}

TEST_F(ControllerTest, NetworkIsSwitchedOnWhileAllowedAndStaysOffAfterEnforcement) {
    Make(kLimitNet, T(12, 0, 0));
    First();
    EXPECT_EQ(actions.calls, std::vector<std::string>{"net on"});
    Tick(T(12, 41, 0));  // warning: on
    Tick(T(12, 42, 0));  // warned already: no switching
    EXPECT_EQ(actions.Count("net on"), 2);
    Tick(T(12, 58, 20));  // countdown: on until it runs out
    EXPECT_EQ(actions.Count("net on"), 3);
    ctl->OnCountdownExpired(host.opened.at(0).id);
    EXPECT_EQ(actions.calls.back(), "net off");
    EXPECT_EQ(ctl->IsNetOn(), 0);

    const int counted = ctl->Report().DayCount;
    Tick(T(12, 59, 20));  // still <= 1200: stays off, nothing counted
    Tick(T(13, 30, 0));
    EXPECT_EQ(actions.calls.back(), "net off");
    EXPECT_EQ(ctl->Report().DayCount, counted);

    Tick(T(14, 0, 0));  // > 1200 again: on; this tick still ran with the network off
    EXPECT_EQ(actions.calls.back(), "net on");
    EXPECT_EQ(ctl->Report().DayCount, counted);
    Tick(T(14, 1, 0));
    EXPECT_EQ(ctl->Report().DayCount, counted + 60);

    // The limit switched off does not touch the network, not even to switch it on.
    const size_t callsBefore = actions.calls.size();
    ctl->SetStatus(0, true);
    Tick(T(14, 2, 0));
    EXPECT_EQ(actions.calls.size(), callsBefore);

    // On again with 60 s left: on for the new countdown, off at its end.
    clock.now = T(15, 59, 0);
    ctl->SetStatus(1, true);
    EXPECT_EQ(actions.calls.back(), "net on");
    ctl->OnCountdownExpired(host.opened.at(1).id);
    EXPECT_EQ(actions.calls.back(), "net off");

    // Once a shutdown is under way no switching happens and the state is kept.
    actions.shuttingDown = true;
    Tick(T(14, 10, 0));  // the clock says plenty is left
    EXPECT_EQ(ctl->IsNetOn(), 0);
}

TEST_F(ControllerTest, SoftwareCountsOnlyWhileAListedProgramRuns) {
    store.running = {{101, "Game"}, {102, "Game"}, {103, "Chat"}};
    actions.running = false;
    Make(kLimitSoft, T(12, 50, 0));
    First();
    Tick(T(12, 51, 0));
    EXPECT_EQ(actions.Count("scan"), 2);
    EXPECT_EQ(ctl->Report().DayCount, 0);
    EXPECT_EQ(host.notices.back().bCancel, 1);     // idle path withdraws notices
    EXPECT_EQ(host.statuses.back().nEnabled, 1);   // and still publishes the limit as on

    actions.running = true;
    Tick(T(12, 52, 0));  // idle ticks leave the tick count alone: this one is a gap tick
    Tick(T(12, 53, 0));
    EXPECT_EQ(ctl->Report().DayCount, 60);
    Tick(T(12, 59, 0));
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].names, "Game\r\nChat\r\n");
    ctl->OnCountdownExpired(host.opened[0].id);
    EXPECT_EQ(actions.terminated.size(), 3u);

    actions.running = false;  // all ended: idle path clears the flags
    Tick(T(13, 0, 0));
    EXPECT_FALSE(ctl->IsCountdownShown());
    EXPECT_FALSE(ctl->IsWarned());

    actions.running = true;   // started again with no time left: a new countdown
    Tick(T(13, 1, 0));
    EXPECT_EQ(host.opened.size(), 2u);

    // Switched off: no scan at all.
    ctl->SetStatus(0, true);
    const int scans = actions.Count("scan");
    Tick(T(13, 2, 0));
    EXPECT_EQ(actions.Count("scan"), scans);
}

TEST_F(ControllerTest, PublishedUseAddsTheTimeSinceTheLastCountingTickOnly) {
    struct Case { const char* name; LimitKind kind; bool running; int status; int preset; int passMs; int expected; };
    const Case cases[] = {
        {"counting: live seconds since the tick", kLimitPower, true, 1, 600, 30500, 690},
        {"wraps above a day", kLimitPower, true, 1, 86380, 30000, 86380 + 60 + 30 - 86400},
        {"software idle: the report alone", kLimitSoft, false, 1, 600, 7200000, 600},
        {"switched off: the report alone", kLimitPower, true, 0, 600, 30000, 600},
    };
    for (const Case& c : cases) {
        store.db[c.kind][10] = DayUsageReport{2026, 3, 10, c.preset, {}};
        store.services[c.kind].Status = c.status;
        actions.running = c.running;
        Make(c.kind, T(10, 0, 0));
        First();
        Tick(T(10, 1, 0));
        ticks.value += static_cast<uint32_t>(c.passMs);
        ctl->PostLimitStatus();
        EXPECT_EQ(host.statuses.back().nUsedToday, c.expected) << c.name;
        EXPECT_EQ(host.statuses.back().nEnabled, c.status) << c.name;
    }
}

TEST_F(ControllerTest, EditsOfTheLiveScheduleAndQuotaCountAtTheNextComputation) {
    Make(kLimitPower, T(12, 0, 0));
    First();
    EXPECT_EQ(host.statuses.back().nContinuous, 3600);
    store.quotas[2].hours[kRow] = 0;
    ctl->PostLimitStatus();
    EXPECT_EQ(host.statuses.back().nContinuous, 0);
    EXPECT_EQ(host.statuses.back().nToday, 0);
    store.quotas[2].hours[kRow] = 24;
    Allow(store.schedules[2], kRow, 10, 11);  // 13:00-14:00 opened: the run now lasts to 16:00
    ctl->PostLimitStatus();
    EXPECT_EQ(host.statuses.back().nContinuous, 4 * 3600);
    EXPECT_EQ(host.statuses.back().nToday, 12 * 3600);
}

TEST_F(ControllerTest, DestroyClosesTheCountdownPostsTheLastStatusAndWritesTheDay) {
    Make(kLimitPower, T(12, 57, 0));
    First();
    Tick(T(12, 58, 30));
    ASSERT_EQ(host.opened.size(), 1u);
    ctl->OnDestroy();
    ASSERT_EQ(host.closed.size(), 1u);
    EXPECT_EQ(host.closed[0], std::make_pair(host.opened[0].id, true));
    EXPECT_EQ(host.statuses.back().nEnabled, 0);
    EXPECT_EQ(host.notices.back().bCancel, 1);
    EXPECT_EQ(store.db[2][10].DayCount, ctl->Report().DayCount);
    EXPECT_EQ(store.services[2].Status, 1);  // the stored switch is left alone
    EXPECT_EQ(store.serviceWrites, 0);
}

}  // namespace
}  // namespace hk
