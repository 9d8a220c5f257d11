#pragma once
// The program's own notion of "now" that every limit decision is taken from.

#include "platform/ISystemClock.h"

namespace hk {

class ITrustedClock {
public:
    virtual ~ITrustedClock() = default;
    // Fills out with the trusted local time; leaves it unchanged and returns false when no valid
    // time can be had.
    virtual bool GetNow(CalendarTime& out) = 0;
};

}  // namespace hk
