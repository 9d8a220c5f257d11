// Cost of the settings store's start-up (new file and existing file) and of saving a weekly
// schedule whose 224 slots all changed. Each start-up and save opens, writes and syncs the real
// file in a temporary folder.

#include "store/CDataStore.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using BenchDir = hk::test::CTempDir;

// Arg 0: the product's password-hash cost; arg 1: the smallest cost (the database work alone).
hk::StoreOptions Options(const BenchDir& dir, bool minimalHash) {
    hk::StoreOptions o;
    o.dir = dir.Path();
    if (minimalHash) {
        o.hashOpsLimit = 1;
        o.hashMemLimit = 8192;
    }
    return o;
}

void BM_StartNewFile(benchmark::State& state) {
    BenchDir dir;
    const hk::StoreOptions o = Options(dir, state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir.File("hkdata"));
        state.ResumeTiming();
        hk::CDataStore store(o);
        benchmark::DoNotOptimize(store.IsNewDatabase());
    }
}
BENCHMARK(BM_StartNewFile)->Arg(0)->Arg(1)->ArgName("minimalHash")->Unit(benchmark::kMillisecond);

void BM_StartExistingFile(benchmark::State& state) {
    BenchDir dir;
    const hk::StoreOptions o = Options(dir, false);
    { hk::CDataStore first(o); }
    for (auto _ : state) {
        hk::CDataStore store(o);
        benchmark::DoNotOptimize(store.IsNewDatabase());
    }
}
BENCHMARK(BM_StartExistingFile)->Unit(benchmark::kMillisecond);

void BM_SaveScheduleAllSlotsChanged(benchmark::State& state) {
    BenchDir dir;
    hk::CDataStore store(Options(dir, true));
    hk::WeekSchedule schedule;
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        value ^= 1;
        for (auto& day : schedule.slot)
            for (int& slot : day) slot = value;
        store.SetWeekSchedule(hk::kLimitNet, schedule);
        state.ResumeTiming();
        store.SaveWeekSchedule(hk::kLimitNet);
    }
}
BENCHMARK(BM_SaveScheduleAllSlotsChanged)->Unit(benchmark::kMillisecond);

}  // namespace
