#pragma once
// Asking the system to power off or restart.

namespace hk {

class IPowerControl {
public:
    virtual ~IPowerControl() = default;
    // True when this process may power off (bRestart false) or restart (true) without asking.
    virtual bool MayShutDown(bool bRestart) = 0;
    // Requests the power-off or restart; the answer is not waited for beyond the request itself.
    virtual void ShutDown(bool bRestart) = 0;
};

}  // namespace hk
