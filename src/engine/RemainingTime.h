#pragma once
// How long a limit still allows use, from its weekly schedule and daily quota.

#include "common/HkTypes.h"

namespace hk {

struct RemainingTime {
    int nContinuous = 0;  // seconds use may go on without a break, within today's quota
    int nToday = 0;       // seconds left today, within today's quota
};

// weekday: 1 = Monday ... 7 = Sunday; hour 0-23, minute 0-59, second 0-59; usedToday in seconds.
// A pure single pass over at most 31 slots; allocates nothing.
RemainingTime ComputeRemainingTime(int weekday, int hour, int minute, int second, const WeekSchedule& schedule,
                                   const DayQuota& quota, int usedToday);

}  // namespace hk
