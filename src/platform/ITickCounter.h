#pragma once
// The millisecond tick counter that elapsed time is measured with. It wraps after about 49.7 days;
// users subtract in 32-bit arithmetic, so the wrap is harmless.

#include <cstdint>

namespace hk {

class ITickCounter {
public:
    virtual ~ITickCounter() = default;
    virtual uint32_t GetTickCount() = 0;
};

}  // namespace hk
