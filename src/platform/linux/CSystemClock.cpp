/*
 * Fills a CalendarTime from the real-time clock in the local time zone. It turns tm's years since
 * 1900 and zero-based months into plain values, and milliseconds are always zero.
 */
#include "platform/CSystemClock.h"

#include <ctime>

namespace hk {

bool CSystemClock::ReadLocalTime(CalendarTime& out) {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
    const time_t secs = ts.tv_sec;
    tm local{};
    if (!localtime_r(&secs, &local)) return false;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.dayOfWeek = local.tm_wday;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    out.milliseconds = 0;
    return true;
}

}  // namespace hk
