#pragma once
// The limit controllers' enforcement actions, carried out by the network switch, the forced
// shutdown and the process scanner.

#include "enforce/CForceShutdown.h"
#include "enforce/CNetworkSwitch.h"
#include "enforce/CProcessScanner.h"
#include "engine/ILimitActions.h"

namespace hk {

class CEnforcementActions : public ILimitActions {
public:
    CEnforcementActions(CNetworkSwitch& network, CForceShutdown& shutdown, CProcessScanner& scanner)
        : m_network(network), m_shutdown(shutdown), m_scanner(scanner) {}

    bool SwitchNetwork(bool bOn) override;
    void ForceShutdown() override;  // power off
    bool ScanProcesses() override;
    void TerminateListedPrograms(const std::vector<ProcessEntry>& processes) override;

private:
    CNetworkSwitch& m_network;
    CForceShutdown& m_shutdown;
    CProcessScanner& m_scanner;
};

}  // namespace hk
