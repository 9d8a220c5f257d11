/*
 * Converts seconds plus milliseconds into a timespec and sets CLOCK_REALTIME; milliseconds outside
 * 0-999 fail before any system call.
 */
#include "platform/CClockSetter.h"

#include <ctime>

namespace hk {

bool CClockSetter::SetSystemTime(int64_t unixSeconds, int milliseconds) {
    if (milliseconds < 0 || milliseconds > 999) return false;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(unixSeconds);
    ts.tv_nsec = static_cast<long>(milliseconds) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

}  // namespace hk
