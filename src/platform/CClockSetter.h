#pragma once
// Sets CLOCK_REALTIME (needs CAP_SYS_TIME). Built only by main().

#include "platform/IClockSetter.h"

namespace hk {

class CClockSetter : public IClockSetter {
public:
    bool SetSystemTime(int64_t unixSeconds, int milliseconds) override;
};

}  // namespace hk
