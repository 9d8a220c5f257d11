#pragma once
// Milliseconds since boot, suspend included, truncated to 32 bits. CLOCK_BOOTTIME rather than
// CLOCK_MONOTONIC: a suspended machine must show up as one long pause at the next tick, or the
// trusted clock would fall behind by the length of the sleep.

#include "platform/ITickCounter.h"

namespace hk {

class CTickCounter : public ITickCounter {
public:
    uint32_t GetTickCount() override;
};

}  // namespace hk
