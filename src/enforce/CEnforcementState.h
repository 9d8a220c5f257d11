#pragma once
// What the network switch and the forced shutdown share for the whole process: the enforcement
// lock, which keeps a switching run and the shutdown request apart, and the shutting-down flag,
// set once a shutdown has been requested and never cleared.

#include <atomic>
#include <mutex>

namespace hk {

struct CEnforcementState {
    std::mutex m_lock;
    std::atomic<int> m_nShuttingDown{0};
};

}  // namespace hk
