#pragma once
// A simulated machine for whole-week runs of the engine: a wall clock and a tick counter driven in
// 100-ms steps, the trusted clock ticking every 10 s, the three limit controllers ticking 100 ms
// after the program starts and then every 60 s, countdown windows that run out 120.5 s after they
// open, a child who turns the machine on at planned times and plays a listed game in planned
// periods, and a forced shutdown that ends the program on the spot (no orderly end).

#include "EngineFakes.h"
#include "engine/CLimitController.h"
#include "engine/CLocalTimer.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace hk::test {

class SimWorld {
public:
    struct Period { int64_t from, to; };  // local seconds, [from, to)

    // Opens the store for a program start on that date (the store's start-up), returning it.
    std::function<ILimitStore&(int year, int month, int day)> openStore;
    // Makes the game's process visible to the store (or not).
    std::function<void(bool running)> setGameRunning;

    std::vector<int64_t> powerOn;     // planned program starts, local seconds
    std::vector<Period> game;         // planned play periods
    std::vector<std::string> log;

    explicit SimWorld(int64_t startLocal) : m_epoch(startLocal) {
        m_system.now = startLocal;
        m_actions.world = this;
        m_host.world = this;
        m_host.log = &log;
        m_actions.log = &log;
        m_host.stamp = m_actions.stamp = [this] { return Stamp(); };
    }

    int64_t Now() const { return m_epoch + m_ms / 1000; }
    bool IsOn() const { return m_on; }
    CLimitController& Controller(int kind) { return *m_ctl[kind]; }

    // Runs until the local time `until` (exclusive).
    void RunUntil(int64_t until) {
        const int64_t endMs = (until - m_epoch) * 1000;
        while (m_ms < endMs) {
            if (!m_on) {
                // Jump to the next planned start, or the end.
                int64_t next = endMs;
                for (int64_t t : powerOn) {
                    const int64_t at = (t - m_epoch) * 1000;
                    if (at >= m_ms && at < next) next = at;
                }
                SetTime(next);
                if (next >= endMs) break;
                Start();
            }
            Step();
            SetTime(m_ms + 100);
        }
    }

    // Ends the program without its orderly end, as a power cut or a kill would.
    void Kill() {
        for (auto& c : m_ctl) c.reset();
        m_clock.reset();
        m_expiries.clear();
        m_on = false;
        m_store = nullptr;
    }

    std::string Stamp() const {
        static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        const CalendarTime t = CalendarFromLocalSeconds(Now());
        char buf[40];
        std::snprintf(buf, sizeof(buf), "%s %02d:%02d:%02d.%03d", days[t.dayOfWeek], t.hour, t.minute, t.second,
                      static_cast<int>(m_ms % 1000));
        return buf;
    }

private:
    class WorldActions : public RecordingActions {
    public:
        SimWorld* world = nullptr;
        bool ScanProcesses() override {
            RecordingActions::ScanProcesses();
            return world->GameRunning();
        }
        void ForceShutdown() override {
            RecordingActions::ForceShutdown();
            world->m_killPending = true;
        }
        void TerminateListedPrograms(const std::vector<ProcessEntry>& processes) override {
            RecordingActions::TerminateListedPrograms(processes);
            world->EndGame();
        }
    };

    struct Expiry { int64_t atMs; int kind; int id; };

    class WorldHost : public RecordingHost {
    public:
        SimWorld* world = nullptr;
        void OpenCountdown(int id, int kind, int seconds, const std::string& names) override {
            RecordingHost::OpenCountdown(id, kind, seconds, names);
            // The window counts down once a second and needs half a second to slide away.
            world->m_expiries.push_back({world->m_ms + seconds * 1000 + 500, kind, id});
        }
        void CloseCountdown(int id, bool selfDelete) override {
            RecordingHost::CloseCountdown(id, selfDelete);
            for (auto& e : world->m_expiries)
                if (e.id == id) e.atMs = -1;
        }
    };

    bool GameRunning() const {
        for (const Period& p : game)
            if (Now() >= p.from && Now() < p.to) return true;
        return false;
    }
    void EndGame() {
        for (Period& p : game)
            if (Now() >= p.from && Now() < p.to) p.to = Now();
        ShowGame(false);
    }
    void ShowGame(bool running) {
        if (running == m_gameShown) return;
        m_gameShown = running;
        if (setGameRunning) setGameRunning(running);
    }

    void SetTime(int64_t ms) {
        m_ms = ms;
        m_system.now = Now();
        // The machine booted 30 s before the program and its counter wraps a little later.
        m_ticks.value = static_cast<uint32_t>(0xFFFF0000u + static_cast<uint32_t>(ms - m_bootMs));
    }

    void Start() {
        m_bootMs = m_ms - 30000;
        SetTime(m_ms);
        const CalendarTime today = CalendarFromLocalSeconds(Now());
        m_store = &openStore(today.year, today.month, today.day);
        m_clock = std::make_unique<CLocalTimer>(m_system, m_ticks, m_sync, m_timers);
        m_clock->Start();
        for (int k = 1; k <= 3; ++k) {
            m_ctl[k] = std::make_unique<CLimitController>(static_cast<LimitKind>(k), *m_store, *m_clock, m_ticks,
                                                          m_host, m_actions);
            m_ctl[k]->Start();
        }
        m_startMs = m_ms;
        m_on = true;
        log.push_back(Stamp() + " start");
    }

    // Everything due at the current millisecond: clock tick, countdown ends, controller ticks.
    void Step() {
        if (!m_on) return;
        const int64_t since = m_ms - m_startMs;
        if (since > 0 && since % 10000 == 0) m_clock->OnTick();
        ShowGame(GameRunning());
        for (size_t i = 0; i < m_expiries.size(); ++i) {
            const Expiry e = m_expiries[i];
            if (e.atMs != m_ms) continue;
            m_ctl[e.kind]->OnCountdownExpired(e.id);
            m_ctl[e.kind]->OnNoticeClosed(e.id);
        }
        if (m_killPending) {
            m_killPending = false;
            Kill();
            return;
        }
        if (since == 100 || (since > 0 && since % 60000 == 0)) {
            for (int k = 1; k <= 3; ++k) m_ctl[k]->OnLimitTick(since == 100 ? 1 : 0);
        }
    }

    const int64_t m_epoch;
    int64_t m_ms = 0;
    int64_t m_bootMs = 0;
    int64_t m_startMs = 0;
    bool m_on = false;
    bool m_killPending = false;
    bool m_gameShown = false;
    FakeSystemClock m_system;
    FakeTicks m_ticks;
    FakeSync m_sync;
    FakeTimerHost m_timers;
    WorldHost m_host;
    WorldActions m_actions;
    ILimitStore* m_store = nullptr;
    std::unique_ptr<CLocalTimer> m_clock;
    std::unique_ptr<CLimitController> m_ctl[4];
    std::vector<Expiry> m_expiries;
};

}  // namespace hk::test
