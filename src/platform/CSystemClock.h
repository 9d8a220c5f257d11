#pragma once
// The Linux system clock: CLOCK_REALTIME converted with localtime_r.

#include "platform/ISystemClock.h"

namespace hk {

class CSystemClock : public ISystemClock {
public:
    bool ReadLocalTime(CalendarTime& out) override;
};

}  // namespace hk
