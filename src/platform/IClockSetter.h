#pragma once
// Sets the system clock. Only main() builds the real one; tests never reach it.

#include <cstdint>

namespace hk {

class IClockSetter {
public:
    virtual ~IClockSetter() = default;
    // Sets the system clock to the instant unixSeconds (seconds since 1970-01-01 00:00 UTC) plus
    // milliseconds (0-999). False when the system refused (for example without the right to).
    virtual bool SetSystemTime(int64_t unixSeconds, int milliseconds) = 0;
};

}  // namespace hk
