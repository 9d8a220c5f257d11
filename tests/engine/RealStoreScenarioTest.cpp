// The simulated week's Monday against the real settings store on a temporary folder: every start
// of the program opens the database afresh, so what survives a shutdown or a kill is exactly
// what reached the file.
#include "WeekPlan.h"
#include "engine/CDataStoreLimitStore.h"
#include "platform/IProcessPlatform.h"
#include "store/CDataStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace hk {
namespace {

using namespace test;

constexpr const char* kGamePath = "/opt/game/game.bin";
constexpr uint32_t kGamePid = 4242;

// The process side of the software list: the game's folder, and whether it still runs.
class GameProcesses : public IProcessPlatform {
public:
    bool running = false;
    bool IsRunning(uint32_t pid) override { return running && pid == kGamePid; }
    std::string FolderKeyOf(const std::string& exePath) override {
        return exePath.substr(0, exePath.rfind('/') + 1);
    }
};

class RealStoreWorld : public ::testing::Test {
protected:
    // In memory where possible: the scenario commits about a thousand times.
    test::CTempDir dir{test::CTempDir::MemoryBase()};
    GameProcesses processes;
    std::unique_ptr<CDataStore> store;
    std::unique_ptr<CDataStoreLimitStore> adapter;
    SimWorld world{Day(0)};

    void Open(int year, int month, int day) {
        adapter.reset();
        store.reset();
        StoreOptions o;
        o.dir = dir.Path();
        o.hashOpsLimit = 1;  // the smallest password hash cost keeps the start-ups fast
        o.hashMemLimit = 8192;
        o.today = [year, month, day](int& y, int& m, int& d) {
            y = year;
            m = month;
            d = day;
        };
        store = std::make_unique<CDataStore>(std::move(o));
        store->SetProcessPlatform(&processes);
        adapter = std::make_unique<CDataStoreLimitStore>(*store);
    }

    void SetUp() override {
        // The parent's settings, saved once like the editors would.
        Open(2026, 3, kFirstDay);
        SetUpLimits([this](int kind, const WeekSchedule& s, const DayQuota& q) {
            store->SetWeekSchedule(kind, s);
            store->SaveWeekSchedule(kind);
            store->SetDayQuota(kind, q);
            store->SaveDayQuota(kind);
            store->SetServiceStatus(ServiceRecord{kind, "", 1});
        });
        SoftwareEntry game;
        game.Name = "Game";
        game.InstallPath = "/opt/game/";
        ASSERT_TRUE(store->AddSoftware({game}));

        world.openStore = [this](int y, int m, int d) -> ILimitStore& {
            Open(y, m, d);
            return *adapter;
        };
        world.setGameRunning = [this](bool running) {
            processes.running = running;
            if (running) store->RegisterProcess(kGamePath, kGamePid);
        };
    }

    // What a fresh start of the store finds in the file for that day.
    DayUsageReport Stored(int kind, int day) {
        Open(2026, 3, day);
        return store->GetDayReport(kind, day);
    }
};

TEST_F(RealStoreWorld, MondayWithShutdownsAndARestart) {
    world.powerOn = {Day(0, 8), Day(0, 18, 15)};
    world.game = {{Day(0, 14, 30), Day(0, 15)}, {Day(0, 15, 5), Day(0, 17)}};
    world.RunUntil(Day(1));

    std::vector<std::string> monday;
    for (const std::string& line : ExpectedLog())
        if (line.rfind("Mon ", 0) == 0) monday.push_back(line);
    EXPECT_EQ(world.log, monday);
    for (int kind = 1; kind <= 3; ++kind)
        ExpectStoredDay(Stored(kind, kFirstDay), kFirstDay, ExpectedHours(kind, false), "kind " + std::to_string(kind));
}

TEST_F(RealStoreWorld, AKillKeepsTheDayUpToTheLastTick) {
    world.powerOn = {Day(0, 8), Day(0, 11, 0)};
    world.RunUntil(Day(0, 10, 30, 45));
    const int counted = world.Controller(2).Report().DayCount;
    EXPECT_EQ(counted, 150 * 60 - 1);
    world.Kill();
    EXPECT_EQ(Stored(2, kFirstDay).DayCount, counted);

    world.RunUntil(Day(0, 11, 0, 1));
    EXPECT_EQ(world.Controller(2).Report().DayCount, counted);
}

}  // namespace
}  // namespace hk
