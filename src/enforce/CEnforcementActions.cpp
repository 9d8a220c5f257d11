/*
 * Forwards each limit action to its enforcement object. It turns the bool network request into 1
 * or 0, and a forced shutdown always powers off rather than restarting.
 */
#include "enforce/CEnforcementActions.h"

namespace hk {

bool CEnforcementActions::SwitchNetwork(bool bOn) { return m_network.SwitchNetwork(bOn ? 1 : 0); }

void CEnforcementActions::ForceShutdown() { m_shutdown.ForceShutdown(0); }

bool CEnforcementActions::ScanProcesses() { return m_scanner.ScanProcesses(); }

void CEnforcementActions::TerminateListedPrograms(const std::vector<ProcessEntry>& processes) {
    m_scanner.TerminateProcesses(processes);
}

}  // namespace hk
