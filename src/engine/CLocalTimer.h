#pragma once
// The trusted clock. It counts elapsed time itself from the tick counter and follows the system
// clock only while the two agree to within two minutes, so moving the system clock gains no
// allowed time. Once an hour of counted time it synchronises: the system clock is set from a time
// server (or synchronisation is off) and then read again.

#include "engine/ITimerHost.h"
#include "engine/ITrustedClock.h"
#include "platform/ISystemClock.h"
#include "platform/ITickCounter.h"
#include "timesync/ITimeSync.h"

#include <cstdint>

namespace hk {

class CLocalTimer : public ITrustedClock {
public:
    static constexpr int kTickMs = 10000;
    static constexpr int kSyncEverySecs = 3600;
    static constexpr int kFollowLimitSecs = 120;

    CLocalTimer(ISystemClock& system, ITickCounter& ticks, ITimeSync& sync, ITimerHost& host);

    // Takes the system time and the tick count and starts the 10-s timer. Called once.
    void Start();
    bool GetNow(CalendarTime& out) override;
    // The periodic timer's callback.
    void OnTick();

    // For tests and status displays.
    bool IsValid() const { return m_nStatus == 0; }
    int64_t NowSeconds() const { return m_dtNow; }
    unsigned TimerId() const { return m_nTimerId; }

private:
    void Advance(int seconds);
    // The system's local time as a seconds value; false when it cannot be read or does not convert.
    bool ReadSystemTime(int64_t& value);
    void ReloadFromSystem();

    ISystemClock& m_system;
    ITickCounter& m_ticks;
    ITimeSync& m_sync;
    ITimerHost& m_host;

    int64_t m_dtNow = 0;           // trusted local time, seconds (see CalendarMath.h)
    int m_nStatus = 1;             // 0 valid, 1 invalid
    unsigned m_nTimerId = 0;
    int m_bSyncDue = 1;            // the first tick synchronises
    int m_nSecsSinceSync = 0;
    uint32_t m_dwLastTick = 0;
};

}  // namespace hk
