#include "engine/CLimitController.h"

#include "engine/RemainingTime.h"

#include <algorithm>

namespace hk {

CLimitController::CLimitController(LimitKind kind, ILimitStore& store, ITrustedClock& clock, ITickCounter& ticks,
                                   ILimitHost& host, ILimitActions& actions)
    : m_kind(kind), m_store(store), m_clock(clock), m_ticks(ticks), m_host(host), m_actions(actions) {
    m_service.ID = kind;
}

CalendarTime CLimitController::ReadNow() {
    CalendarTime now = m_lastNow;
    if (m_clock.GetNow(now)) m_lastNow = now;
    return now;
}

DayUsageReport CLimitController::LoadDayReport(const CalendarTime& date) {
    DayUsageReport report = m_store.GetDayReport(m_kind, date.day);
    if (report.YearNo == date.year && report.MonthNo == date.month && report.DayNo == date.day) return report;
    report = DayUsageReport{};
    report.YearNo = date.year;
    report.MonthNo = date.month;
    report.DayNo = date.day;
    return report;
}

void CLimitController::Start() {
    const CalendarTime now = ReadNow();
    m_wReportDay = static_cast<uint16_t>(now.day);
    m_wHourIndex = static_cast<uint16_t>(now.hour);
    if (m_wReportDay != 0) m_report = LoadDayReport(now);
    m_service.ID = m_kind;
    m_store.GetService(m_service);
    m_dwLastTick = m_ticks.GetTickCount();
}

void CLimitController::AddUse(int hour, int seconds) {
    if (hour < 0 || hour > 23) return;
    m_report.DayCount += seconds;
    m_report.Hour[hour] += seconds;
}

void CLimitController::OnLimitTick(int bFirst) {
    if (m_kind == kLimitSoft && m_service.Status == 1) m_bRunning = m_actions.ScanProcesses() ? 1 : 0;
    if (m_service.Status != 1 || (m_kind == kLimitSoft && m_bRunning != 1)) {
        m_bAccounting = false;
        TakeIdlePath();
        return;
    }

    const uint32_t tick = m_ticks.GetTickCount();
    const int nDelta = ElapsedSeconds(tick, m_dwLastTick);
    m_dwLastTick = tick;
    const bool bGap = nDelta >= kGapSecs;

    const CalendarTime now = ReadNow();
    const bool bCounting = !bGap && (m_kind != kLimitNet || m_bNetOn == 1);
    const int nInHour = now.minute * 60 + now.second;
    // The time since the last tick is taken to lie just before and just after the boundary. When
    // the clock has moved so that nInHour exceeds nDelta, the new hour gets all of nDelta and the
    // old one nothing, so no counter goes negative and no more than nDelta is ever counted.
    const int nAfter = std::min(nInHour, nDelta);
    const int nBefore = nDelta - nAfter;

    const bool bSameDay = now.day == m_wReportDay && now.month == m_report.MonthNo && now.year == m_report.YearNo;
    if (bSameDay) {
        if (now.hour == m_wHourIndex) {
            if (bCounting) AddUse(m_wHourIndex, nDelta);
        } else {
            if (bCounting) {
                AddUse(m_wHourIndex, nBefore);
                AddUse(now.hour, nAfter);
            }
            m_wHourIndex = static_cast<uint16_t>(now.hour);
        }
    } else {
        if (m_wReportDay != 0) {
            if (bCounting) {
                AddUse(m_wHourIndex, nBefore);
                m_store.SetDayReport(m_kind, m_wReportDay, m_report);
            }
            m_store.SaveDayReport(m_kind, m_wReportDay);
        }
        m_wReportDay = static_cast<uint16_t>(now.day);
        m_report = LoadDayReport(now);
        m_wHourIndex = static_cast<uint16_t>(now.hour);
        if (bCounting) AddUse(m_wHourIndex, nAfter);
    }
    if (m_wReportDay != 0) {
        m_store.SetDayReport(m_kind, m_wReportDay, m_report);
        // Written at every tick that counted, so a power cut, a kill or the forced shutdown loses
        // at most one tick of use instead of the whole day.
        if (bCounting && nDelta != 0) m_store.SaveDayReport(m_kind, m_wReportDay);
    }
    m_bAccounting = true;

    if (m_bDestroyed) return;
    PostLimitStatus();
    WarnOrEnforce(bFirst);
}

void CLimitController::ComputeRemaining(int& nContinuous, int& nToday) {
    const CalendarTime now = ReadNow();
    m_weekSchedule = m_store.GetWeekSchedule(m_kind);
    m_dayQuota = m_store.GetDayQuota(m_kind);
    const int weekday = now.dayOfWeek == 0 ? 7 : now.dayOfWeek;
    const RemainingTime r =
        ComputeRemainingTime(weekday, now.hour, now.minute, now.second, m_weekSchedule, m_dayQuota, m_report.DayCount);
    nContinuous = r.nContinuous;
    nToday = r.nToday;
}

void CLimitController::PostLimitStatus() {
    m_status.nEnabled = m_service.Status;
    if (m_service.Status == 1) {
        ComputeRemaining(m_status.nContinuous, m_status.nToday);
        int used = m_report.DayCount;
        // Live use since the last tick, but only while use is being counted: adding the time since
        // an idle tick would show hours the limit never counted.
        if (m_bAccounting && (m_kind != kLimitNet || m_bNetOn == 1))
            used += ElapsedSeconds(m_ticks.GetTickCount(), m_dwLastTick);
        if (used > 86400) used -= 86400;
        m_status.nUsedToday = used;
    } else {
        m_status.nContinuous = 0;
        m_status.nToday = 0;
        m_status.nUsedToday = m_report.DayCount;
    }
    m_host.OnLimitStatus(m_kind, &m_status);
}

void CLimitController::PostNotice(int nRemaining, int bCountdown, int nShowMs, int bCancel) {
    auto notice = std::make_unique<NoticeRequest>();
    notice->nKind = m_kind;
    notice->nRemaining = nRemaining;
    notice->bCountdown = bCountdown;
    notice->nShowMs = nShowMs;
    notice->bCancel = bCancel;
    m_host.OnLimitNotice(std::move(notice));
}

void CLimitController::SwitchNetwork(bool bOn) {
    if (m_actions.SwitchNetwork(bOn)) m_bNetOn = bOn ? 1 : 0;
}

void CLimitController::CloseCountdownWindow(bool bSelfDelete) {
    m_host.CloseCountdown(m_nCountdownId, bSelfDelete);
    m_bCountdownOpen = false;
}

void CLimitController::TakeIdlePath() {
    if (m_bCountdownOpen) CloseCountdownWindow(false);
    m_bWarned = false;
    m_bCountdownShown = false;
    PostLimitStatus();
    PostNotice(0, 0, 0, 1);
    // The network is deliberately not switched on here: a limit switched off leaves it as it is.
}

void CLimitController::WarnOrEnforce(int bFirst) {
    const int r = m_status.nContinuous;
    if (r > kWarnSecs) {
        if (m_bCountdownOpen) CloseCountdownWindow(false);
        m_bWarned = false;
        m_bCountdownShown = false;
        if (m_kind == kLimitNet) SwitchNetwork(true);
        return;
    }
    if (r > kCountdownSecs) {
        if (m_bWarned) return;
        m_bWarned = true;
        PostNotice(r, 0, kWarnShowMs, 0);
        if (m_kind == kLimitNet) SwitchNetwork(true);
        return;
    }
    if (bFirst == 1) return;
    if (m_bCountdownShown) return;
    const int seconds = std::max(r, kCountdownSecs);
    m_bCountdownShown = true;
    if (m_bCountdownOpen) CloseCountdownWindow(false);
    ++m_nCountdownId;
    const std::string names = m_kind == kLimitSoft ? m_store.RunningSoftwareNames() : std::string();
    m_host.OpenCountdown(m_nCountdownId, m_kind, seconds, names);
    m_bCountdownOpen = true;
    PostNotice(seconds, 1, kCountdownShowMs, 0);
    // The network stays on until the countdown has run out.
    if (m_kind == kLimitNet) SwitchNetwork(true);
}

void CLimitController::SaveCurrentDay() {
    if (m_wReportDay == 0) return;
    m_store.SetDayReport(m_kind, m_wReportDay, m_report);
    m_store.SaveDayReport(m_kind, m_wReportDay);
}

void CLimitController::OnCountdownExpired(int countdownId) {
    // Only the countdown still open may enforce; one closed in the meantime (limit switched off,
    // more time allowed again) has lost its say.
    if (countdownId != m_nCountdownId || !m_bCountdownOpen) return;
    m_bCountdownOpen = false;  // the window closes itself after running out
    // The day's count goes to disk first: the shutdown in particular may be the last thing done.
    SaveCurrentDay();
    switch (m_kind) {
        case kLimitNet: SwitchNetwork(false); break;
        case kLimitPower: m_actions.ForceShutdown(); break;
        case kLimitSoft: {
            std::vector<ProcessEntry> processes;
            m_store.CollectRunningProcesses(&processes);
            m_actions.TerminateListedPrograms(processes);
            break;
        }
    }
}

void CLimitController::OnNoticeClosed(int countdownId) {
    if (countdownId == m_nCountdownId) m_bCountdownOpen = false;
}

bool CLimitController::SetStatus(int nStatus, bool bStore) {
    if (nStatus == m_service.Status) return false;
    m_service.Status = nStatus;
    if (bStore) m_store.SetServiceStatus(m_service);
    OnLimitTick(0);
    return true;
}

void CLimitController::OnDestroy() {
    m_bDestroyed = 1;
    if (m_bCountdownOpen) CloseCountdownWindow(true);
    m_service.Status = 0;  // in memory only: the stored switch stays as the user left it
    OnLimitTick(0);
    SaveCurrentDay();
}

}  // namespace hk
