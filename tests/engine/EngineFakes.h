#pragma once
// Stand-ins for everything the engine reaches: a simulated wall clock and tick counter, a store
// with a separate "database", a host that records what it is sent, and enforcement actions that
// only record. Nothing here touches the machine.

#include "engine/CalendarMath.h"
#include "engine/ILimitActions.h"
#include "engine/ILimitHost.h"
#include "engine/ILimitStore.h"
#include "engine/ITimerHost.h"
#include "engine/ITrustedClock.h"
#include "platform/ISystemClock.h"
#include "platform/ITickCounter.h"
#include "timesync/ITimeSync.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hk::test {

// Local seconds of a date and time (see CalendarMath.h).
inline int64_t At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

class FakeSystemClock : public ISystemClock {
public:
    int64_t now = 0;    // local seconds
    bool fail = false;
    bool ReadLocalTime(CalendarTime& out) override {
        if (fail) return false;
        out = CalendarFromLocalSeconds(now);
        return true;
    }
};

class FakeTicks : public ITickCounter {
public:
    uint32_t value = 0;
    uint32_t GetTickCount() override { return value; }
};

class FakeSync : public ITimeSync {
public:
    int result = 1;
    int calls = 0;
    std::function<void()> onSync;  // e.g. the server's time reaching the system clock
    int SyncClockFromNtp() override {
        ++calls;
        if (onSync) onSync();
        return result;
    }
};

class FakeTimerHost : public ITimerHost {
public:
    unsigned nextId = 1;
    std::vector<unsigned> started, killed;
    unsigned StartTimer(int periodMs) override {
        lastPeriodMs = periodMs;
        started.push_back(nextId);
        return nextId++;
    }
    void KillTimer(unsigned id) override { killed.push_back(id); }
    int lastPeriodMs = 0;
};

// A trusted clock that simply is whatever the test says.
class FakeTrustedClock : public ITrustedClock {
public:
    int64_t now = 0;
    bool GetNow(CalendarTime& out) override {
        out = CalendarFromLocalSeconds(now);
        return true;
    }
};

// Keeps the live mirror and the "database" apart, so a test can see what a crash would keep.
class FakeLimitStore : public ILimitStore {
public:
    ServiceRecord services[4];
    WeekSchedule schedules[4];
    DayQuota quotas[4];
    DayUsageReport mirror[4][32];
    DayUsageReport db[4][32];
    int saves = 0;
    int serviceWrites = 0;
    std::vector<ProcessEntry> running;  // software: what CollectRunningProcesses hands out
    std::function<void(int kind, int day)> onSave;

    FakeLimitStore() {
        const char* names[4] = {"", "NetTmr", "PowerTmr", "SoftTmr"};
        for (int k = 1; k <= 3; ++k) services[k] = ServiceRecord{k, names[k], 1};
    }

    // What the real store does at start-up: mirrors from the database, and today's record kept
    // only when it is of the current year and month.
    void Reopen(int year, int month, int day) {
        for (int k = 1; k <= 3; ++k) {
            for (int d = 1; d <= 31; ++d) mirror[k][d] = db[k][d];
            DayUsageReport& today = mirror[k][day];
            if (today.YearNo != year || today.MonthNo != month) {
                today = DayUsageReport{};
                today.YearNo = year;
                today.MonthNo = month;
                today.DayNo = day;
            }
        }
    }

    void GetService(ServiceRecord& r) override { r = services[r.ID]; }
    void SetServiceStatus(const ServiceRecord& r) override {
        services[r.ID] = r;
        ++serviceWrites;
    }
    const WeekSchedule& GetWeekSchedule(int kind) override { return schedules[kind]; }
    const DayQuota& GetDayQuota(int kind) override { return quotas[kind]; }
    void SetDayReport(int kind, int day, const DayUsageReport& r) override { mirror[kind][day] = r; }
    void SaveDayReport(int kind, int day) override {
        db[kind][mirror[kind][day].DayNo] = mirror[kind][day];
        ++saves;
        if (onSave) onSave(kind, day);
    }
    DayUsageReport GetDayReport(int kind, int day) override { return mirror[kind][day]; }
    bool CollectRunningProcesses(std::vector<ProcessEntry>* pOut) override {
        if (pOut) *pOut = running;
        return !running.empty();
    }
    std::string RunningSoftwareNames() override {
        std::string text;
        for (const ProcessEntry& p : running) {
            if (text.find(p.Name + "\r\n") == std::string::npos) text += p.Name + "\r\n";
        }
        return text;
    }
};

// Everything the controllers send out, in order, as text lines a test can compare.
class RecordingHost : public ILimitHost {
public:
    struct Countdown {
        int id, kind, seconds;
        std::string names;
    };
    std::vector<LimitStatus> statuses;
    std::vector<NoticeRequest> notices;
    std::vector<Countdown> opened;
    std::vector<std::pair<int, bool>> closed;  // id, self-delete
    std::vector<std::string>* log = nullptr;   // optional shared event log
    std::function<std::string()> stamp;        // prefix of log lines (e.g. the simulated time)

    void OnLimitStatus(int, const LimitStatus* s) override { statuses.push_back(*s); }
    void OnLimitNotice(std::unique_ptr<NoticeRequest> n) override {
        notices.push_back(*n);
        if (log && !n->bCancel)
            Log("notice k" + std::to_string(n->nKind) + " " + std::to_string(n->nRemaining) +
                (n->bCountdown ? " countdown" : " warning"));
    }
    void OpenCountdown(int id, int kind, int seconds, const std::string& names) override {
        opened.push_back({id, kind, seconds, names});
        Log("countdown k" + std::to_string(kind) + " " + std::to_string(seconds));
    }
    void CloseCountdown(int id, bool selfDelete) override {
        closed.push_back({id, selfDelete});
        Log("close countdown " + std::to_string(id));
    }
    // Notices that are shown (not withdrawals).
    std::vector<NoticeRequest> Shown() const {
        std::vector<NoticeRequest> out;
        for (const auto& n : notices)
            if (!n.bCancel) out.push_back(n);
        return out;
    }
    void Log(const std::string& line) {
        if (log) log->push_back((stamp ? stamp() + " " : std::string()) + line);
    }
};

class RecordingActions : public ILimitActions {
public:
    std::vector<std::string> calls;
    std::vector<std::string>* log = nullptr;
    std::function<std::string()> stamp;
    bool shuttingDown = false;
    bool running = true;  // ScanProcesses' answer
    std::vector<ProcessEntry> terminated;

    bool SwitchNetwork(bool bOn) override {
        if (shuttingDown) return false;
        calls.push_back(bOn ? "net on" : "net off");
        if (!bOn) Log("net off");
        return true;
    }
    void ForceShutdown() override {
        calls.push_back("shutdown");
        Log("shutdown");
    }
    bool ScanProcesses() override {
        calls.push_back("scan");
        return running;
    }
    void TerminateListedPrograms(const std::vector<ProcessEntry>& processes) override {
        calls.push_back("terminate " + std::to_string(processes.size()));
        terminated = processes;
        Log("terminate " + std::to_string(processes.size()));
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
    void Log(const std::string& line) {
        if (log) log->push_back((stamp ? stamp() + " " : std::string()) + line);
    }
};

// Fills a schedule row: slots from..to (inclusive) of weekday row (0 = Monday) allowed.
inline void Allow(WeekSchedule& s, int row, int from, int to) {
    for (int t = from; t <= to; ++t) s.slot[row][t] = 1;
}

}  // namespace hk::test
