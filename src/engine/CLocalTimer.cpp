/*
 * Keeps a local clock in whole seconds that moves on by the tick counter's elapsed time at each
 * timer tick. Every kSyncEverySecs it stops the timer, runs an NTP sync and restarts the timer.
 * Start must run first. While reading the system time fails, m_nStatus is 1, every GetNow and tick
 * retries the reload, and GetNow returns false until one succeeds.
 */
#include "engine/CLocalTimer.h"

#include "engine/CalendarMath.h"

#include <cstdlib>

namespace hk {

CLocalTimer::CLocalTimer(ISystemClock& system, ITickCounter& ticks, ITimeSync& sync, ITimerHost& host)
    : m_system(system), m_ticks(ticks), m_sync(sync), m_host(host) {}

bool CLocalTimer::ReadSystemTime(int64_t& value) {
    CalendarTime t;
    if (!m_system.ReadLocalTime(t)) return false;
    return LocalSecondsFromCalendar(t, value);
}

void CLocalTimer::ReloadFromSystem() {
    int64_t value = 0;
    if (ReadSystemTime(value)) {
        m_dtNow = value;
        m_nStatus = 0;
    } else {
        m_nStatus = 1;
    }
}

void CLocalTimer::Start() {
    ReloadFromSystem();
    m_dwLastTick = m_ticks.GetTickCount();
    m_nTimerId = m_host.StartTimer(kTickMs);
}

bool CLocalTimer::GetNow(CalendarTime& out) {
    if (m_nStatus != 0) {
        ReloadFromSystem();
        if (m_nStatus != 0) return false;
    }
    out = CalendarFromLocalSeconds(m_dtNow);
    return true;
}

void CLocalTimer::OnTick() {
    const uint32_t now = m_ticks.GetTickCount();
    const int delta = ElapsedSeconds(now, m_dwLastTick);
    m_dwLastTick = now;
    Advance(delta);

    m_nSecsSinceSync += delta;
    if (m_nSecsSinceSync >= kSyncEverySecs) {
        m_bSyncDue = 1;
        m_nSecsSinceSync = 0;
    }
    if (m_bSyncDue != 1) return;

    // The sync may block for several seconds; the timer restarts once it is over.
    m_host.KillTimer(m_nTimerId);
    m_bSyncDue = 0;
    // A sync that does not return 1 leaves m_dtNow and m_dwLastTick as they were, so the next
    // tick's delta also counts the time the sync took.
    if (m_sync.SyncClockFromNtp() == 1) {
        ReloadFromSystem();
        m_dwLastTick = m_ticks.GetTickCount();
    }
    m_nTimerId = m_host.StartTimer(kTickMs);
}

void CLocalTimer::Advance(int seconds) {
    if (m_nStatus != 0) {
        ReloadFromSystem();
        return;
    }
    // The system time replaces the count only when it lies closer than kFollowLimitSecs; a larger
    // jump of the system clock is not followed.
    m_dtNow += seconds;
    int64_t system = 0;
    if (!ReadSystemTime(system)) return;
    // Whole seconds on both sides, so the difference needs no rounding.
    if (std::llabs(system - m_dtNow) < kFollowLimitSecs) m_dtNow = system;
}

}  // namespace hk
