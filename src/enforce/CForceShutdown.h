#pragma once
// Shuts the computer down (or restarts it) without asking other programs, when the computer
// limit runs out, and restarts it after an uninstall or an update.

#include "enforce/CEnforcementState.h"
#include "platform/IPowerControl.h"

#include <functional>
#include <string>

namespace hk {

class CForceShutdown {
public:
    // Shows a message to the user: text, caption, message box type (16 = error icon, OK button).
    using MessageFn = std::function<void(const std::string& text, const std::string& caption, unsigned type)>;

    CForceShutdown(IPowerControl& power, CEnforcementState& state, MessageFn message)
        : m_power(power), m_state(state), m_message(std::move(message)) {}

    // bRestart 1 = restart, 0 = power off. Without the right to do so the user sees
    // "失败! 请确认用户权限." and nothing else happens.
    void ForceShutdown(int bRestart);

private:
    IPowerControl& m_power;
    CEnforcementState& m_state;
    MessageFn m_message;
};

}  // namespace hk
