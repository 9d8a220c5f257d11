#include "enforce/CForceShutdown.h"

namespace hk {

void CForceShutdown::ForceShutdown(int bRestart) {
    if (!m_power.MayShutDown(bRestart != 0)) {
        if (m_message) m_message("失败! 请确认用户权限.", "Hourkeep", 16);
        return;
    }
    // The flag first: a switching run waiting for the lock or under way gives up.
    m_state.m_nShuttingDown.store(1);
    std::lock_guard lock(m_state.m_lock);
    m_power.ShutDown(bRestart != 0);
}

}  // namespace hk
