#include "engine/RemainingTime.h"

#include <algorithm>
#include <cstdint>

namespace hk {

namespace {
constexpr int kSlotSecs = 1800;
}

RemainingTime ComputeRemainingTime(int weekday, int hour, int minute, int second, const WeekSchedule& schedule,
                                   const DayQuota& quota, int usedToday) {
    RemainingTime r;
    if (weekday < 1 || weekday > kDaysPerWeek) return r;
    const int row = weekday - 1;
    // 64-bit so that a damaged quota or count cannot overflow; the result is clamped below.
    const int64_t quotaLeft = int64_t{quota.hours[row]} * 3600 - usedToday;

    int64_t continuous = 0;
    int64_t today = 0;
    const int slot = 2 * (hour - kFirstSlotHour) + (minute >= 30 ? 1 : 0);
    if (slot < 0) {
        // 00:00 to 08:00 has no slot, so nothing is allowed now (no continuous time), and the rest
        // of the day counts all 32 slots in full, bounded by the quota, as later slots always do.
        today = int64_t{kSlotsPerDay} * kSlotSecs;
    } else if (slot < kSlotsPerDay) {
        const int* slots = schedule.slot[row];
        bool unbroken = false;
        if (slots[slot] != 0) {
            const int mm = minute >= 30 ? minute - 30 : minute;
            continuous = today = (30 - mm) * 60 - second;
            unbroken = true;
        }
        for (int t = slot + 1; t < kSlotsPerDay; ++t) {
            today += kSlotSecs;
            if (slots[t] == 0) {
                unbroken = false;
            } else if (unbroken) {
                continuous += kSlotSecs;
            }
        }
    }
    continuous = std::max<int64_t>(0, std::min(continuous, quotaLeft));
    today = std::max<int64_t>(0, std::min(today, quotaLeft));
    r.nContinuous = static_cast<int>(continuous);
    r.nToday = static_cast<int>(today);
    return r;
}

}  // namespace hk
