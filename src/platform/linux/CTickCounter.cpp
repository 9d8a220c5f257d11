/*
 * Gives milliseconds since boot, including suspended time (CLOCK_BOOTTIME, or CLOCK_MONOTONIC if
 * that fails). The value is cut to 32 bits, so it wraps about every 49.7 days.
 */
#include "platform/CTickCounter.h"

#include <ctime>

namespace hk {

uint32_t CTickCounter::GetTickCount() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

}  // namespace hk
