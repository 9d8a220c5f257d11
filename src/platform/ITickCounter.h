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

// Whole seconds from the count `last` to the later count `now`, the remainder dropped. The
// difference is taken in unsigned 32-bit arithmetic: the counter never runs backwards, so this
// survives both the wrap and a pause (a long suspend) of more than 24.8 days, which a signed
// difference would turn into negative time.
inline int ElapsedSeconds(uint32_t now, uint32_t last) { return static_cast<int>((now - last) / 1000u); }

}  // namespace hk
