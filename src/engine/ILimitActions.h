#pragma once
// The enforcement actions a limit controller triggers; the enforcement module implements them.

#include "store/CDataStore.h"

#include <vector>

namespace hk {

class ILimitActions {
public:
    virtual ~ILimitActions() = default;
    // Switches the physical network devices on or off. False when nothing was attempted because a
    // shutdown is under way; the controller then keeps its idea of the network state.
    virtual bool SwitchNetwork(bool bOn) = 0;
    // Forced power-off (not a restart); reports its own failure to the user.
    virtual void ForceShutdown() = 0;
    // Scans the running processes into the store's software list; true when a listed program runs.
    virtual bool ScanProcesses() = 0;
    // Terminates the given running processes of listed programs.
    virtual void TerminateListedPrograms(const std::vector<ProcessEntry>& processes) = 0;
};

}  // namespace hk
