// The engine's costs: one remaining-time computation, and a simulated year of 60-s ticks of the
// three limits (with the trusted clock ticking every 10 s, as in the program).
#include "engine/EngineFakes.h"
#include "engine/CLimitController.h"
#include "engine/CLocalTimer.h"
#include "engine/RemainingTime.h"

#include "store/CDataStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace hk {
namespace {

// Accepts and drops every status, notice and countdown, so only the engine's own work is timed.
class NullHost : public ILimitHost {
public:
    void OnLimitStatus(int, const LimitStatus*) override {}
    void OnLimitNotice(std::unique_ptr<NoticeRequest>) override {}
    void OpenCountdown(int, int, int, const std::string&) override {}
    void CloseCountdown(int, bool) override {}
};

// Every action succeeds without effect. Only ScanProcesses reports something, namely the running
// flag that the benchmark sets.
class NullActions : public ILimitActions {
public:
    bool running = true;
    bool SwitchNetwork(bool) override { return true; }
    void ForceShutdown() override {}
    bool ScanProcesses() override { return running; }
    void TerminateListedPrograms(const std::vector<ProcessEntry>&) override {}
};

void BM_RemainingTime(benchmark::State& state) {
    WeekSchedule schedule;
    DayQuota quota;
    for (int d = 0; d < 7; ++d) {
        quota.hours[d] = 6;
        // (s / 5) % 2 allows slots 0–4, refuses 5–9, allows 10–14 and so on, so the day has
        // alternating blocks of allowed and refused half hours.
        for (int s = 0; s < 32; ++s) schedule.slot[d][s] = (s / 5) % 2 == 0;
    }
    int i = 0;
    for (auto _ : state) {
        // The minute steps by 7 and wraps within 16 hours, staying between 08:00 and 24:00. For
        // example, i = 10 gives 480 + 70 = 550, that is 09:10.
        const int minuteOfDay = 8 * 60 + (i * 7) % (16 * 60);
        // Day, hour, minute, second and the last argument all vary with i, so successive calls do
        // not repeat the same input.
        const RemainingTime r = ComputeRemainingTime(1 + i % 7, minuteOfDay / 60, minuteOfDay % 60, i % 60, schedule,
                                                     quota, (i * 13) % 20000);
        benchmark::DoNotOptimize(r);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RemainingTime);

void BM_YearOfTicks(benchmark::State& state) {
    constexpr int kMinutes = 365 * 24 * 60;
    int64_t ticksDone = 0;
    for (auto _ : state) {
        test::FakeLimitStore store;
        // Limit kinds 1 to 3 each get their own schedule on every weekday and a quota of 2 + k
        // hours, that is 3, 4 and 5 hours.
        for (int k = 1; k <= 3; ++k) {
            for (int d = 0; d < 7; ++d) {
                test::Allow(store.schedules[k], d, 4 * k, 20 + 2 * k);
                store.quotas[k].hours[d] = 2 + k;
            }
        }
        test::FakeSystemClock system;
        test::FakeTicks ticks;
        test::FakeSync sync;
        test::FakeTimerHost timers;
        NullHost host;
        NullActions actions;
        // The fake clock and the store's day both start on the same date, so the first tick counts
        // against that day.
        system.now = test::At(2026, 1, 1);
        store.Reopen(2026, 1, 1);
        CLocalTimer clock(system, ticks, sync, timers);
        // The timer is started before the controllers, which take it at construction.
        clock.Start();
        std::unique_ptr<CLimitController> ctl[3];
        for (int k = 0; k < 3; ++k) {
            ctl[k] = std::make_unique<CLimitController>(static_cast<LimitKind>(k + 1), store, clock, ticks, host, actions);
            ctl[k]->Start();
        }
        for (int m = 0; m < kMinutes; ++m) {
            // Each simulated minute is six 10-second steps, and ticks advance by 10000 per step.
            // This matches the trusted clock's 10-s period named in the file header.
            for (int s = 0; s < 6; ++s) {
                system.now += 10;
                ticks.value += 10000;
                clock.OnTick();
            }
            actions.running = (m / 90) % 3 != 0;  // the game runs two hours out of three
            // The argument is 1 only at the first minute and 0 after it.
            for (auto& c : ctl) c->OnLimitTick(m == 0 ? 1 : 0);
        }
        // Three controllers each tick once per simulated minute, so one year adds 3 × 525600
        // ticks.
        ticksDone += 3 * kMinutes;
        benchmark::DoNotOptimize(store.db[2][1].DayCount);
    }
    // As a rate counter, the total is divided by the run time, which gives ticks per second.
    state.counters["limit_ticks_per_s"] = benchmark::Counter(static_cast<double>(ticksDone), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_YearOfTicks)->Unit(benchmark::kMillisecond);

// The write the controllers now make at every counted tick: one day's report row, committed to a
// database file in /tmp (on disk here, so the commit waits for the device).
void BM_SaveDayReport(benchmark::State& state) {
    char tmpl[] = "/tmp/hkbench.XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        StoreOptions o;
        o.dir = dir;
        o.hashOpsLimit = 1;
        o.hashMemLimit = 8192;
        // A fixed date keeps GetDayReport and the saves on one stable row.
        o.today = [](int& y, int& m, int& d) { y = 2026; m = 1; d = 1; };
        CDataStore store(std::move(o));
        DayUsageReport report = store.GetDayReport(kLimitPower, 1);
        for (auto _ : state) {
            // The row changes on every iteration, so each save writes different values.
            report.DayCount += 60;
            report.Hour[10] += 60;
            store.SetDayReport(kLimitPower, 1, report);
            store.SaveDayReport(kLimitPower, 1);
        }
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing at the end of the benchmark.
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveDayReport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hk
