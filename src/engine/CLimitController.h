#pragma once
// The engine of one limit (network, computer or software): the periodic tick that counts use by
// hour of day, the day's usage report, the published status, and the warning, countdown and
// enforcement sequence. The three limits share this core and differ only in what counts as use
// and in the action taken when the countdown runs out. The page that hosts it owns the timers
// (a first tick 100 ms after start, then every 60 s) and the countdown window.

#include "common/HkTypes.h"
#include "engine/ILimitActions.h"
#include "engine/ILimitHost.h"
#include "engine/ILimitStore.h"
#include "engine/ITrustedClock.h"
#include "engine/LimitRecords.h"
#include "platform/ITickCounter.h"

#include <cstdint>

namespace hk {

class CLimitController {
public:
    static constexpr int kWarnSecs = 1200;        // at or below: one warning
    static constexpr int kCountdownSecs = 120;    // at or below: the countdown; it always lasts this long
    static constexpr int kGapSecs = 90;           // a tick this long after the last counts nothing
    static constexpr int kWarnShowMs = 5000;
    static constexpr int kCountdownShowMs = 3000;

    CLimitController(LimitKind kind, ILimitStore& store, ITrustedClock& clock, ITickCounter& ticks, ILimitHost& host,
                     ILimitActions& actions);

    // Starts the accounting: today's report from the store (a restart on the same day continues
    // it), the service record, the tick count. Called once by the page's initialisation.
    void Start();

    // The periodic tick. bFirst = 1 only for the first tick after Start: it never starts a countdown.
    void OnLimitTick(int bFirst);

    // Remaining continuous time and remaining time today at the trusted "now".
    void ComputeRemaining(int& nContinuous, int& nToday);

    // Fills the status record and hands it to the host. Also called by the main window to fill
    // its status popup at once.
    void PostLimitStatus();

    // The decision step after every counted tick: nothing, one warning, or the countdown.
    void WarnOrEnforce(int bFirst);

    // The countdown window reports that it ran out (enforce) or that it is gone.
    void OnCountdownExpired(int countdownId);
    void OnNoticeClosed(int countdownId);

    // The enable switch: sets Status (and stores it when bStore) and runs a tick at once. False,
    // doing nothing, when Status already has that value.
    bool SetStatus(int nStatus, bool bStore);

    // The page is going away: closes the countdown, switches the limit off in memory only, posts
    // the final status, withdraws the notices and writes the day's report.
    void OnDestroy();

    LimitKind Kind() const { return m_kind; }
    int Status() const { return m_service.Status; }
    const DayUsageReport& Report() const { return m_report; }
    const LimitStatus& PublishedStatus() const { return m_status; }
    int ReportDay() const { return m_wReportDay; }
    int HourIndex() const { return m_wHourIndex; }
    bool IsWarned() const { return m_bWarned; }
    bool IsCountdownShown() const { return m_bCountdownShown; }
    bool IsCountdownOpen() const { return m_bCountdownOpen; }
    int CountdownId() const { return m_nCountdownId; }
    int IsNetOn() const { return m_bNetOn; }

private:
    void TakeIdlePath();
    void PostNotice(int nRemaining, int bCountdown, int nShowMs, int bCancel);
    void SwitchNetwork(bool bOn);
    void CloseCountdownWindow(bool bSelfDelete);
    void SaveCurrentDay();
    void AddUse(int hour, int seconds);
    CalendarTime ReadNow();
    // The store's report of that date, or a zeroed one carrying the date when the store's record
    // of that day of month is of another date.
    DayUsageReport LoadDayReport(const CalendarTime& date);

    const LimitKind m_kind;
    ILimitStore& m_store;
    ITrustedClock& m_clock;
    ITickCounter& m_ticks;
    ILimitHost& m_host;
    ILimitActions& m_actions;

    ServiceRecord m_service;
    DayQuota m_dayQuota;
    WeekSchedule m_weekSchedule;
    LimitStatus m_status;
    uint32_t m_dwLastTick = 0;
    uint16_t m_wReportDay = 0;     // day of month of m_report; 0 = none
    uint16_t m_wHourIndex = 0;     // hour whose counter takes the next counted seconds
    DayUsageReport m_report;
    bool m_bWarned = false;
    bool m_bCountdownShown = false;
    bool m_bCountdownOpen = false; // the countdown window m_nCountdownId is open
    int m_nCountdownId = 0;
    int m_bNetOn = 1;              // network: the controller last switched the network on
    int m_bRunning = 0;            // software: a listed program ran at the last check
    int m_bDestroyed = 0;
    bool m_bAccounting = false;    // the last tick counted (not the idle path)
    CalendarTime m_lastNow;        // the last trusted time read, used if the clock fails
};

}  // namespace hk
