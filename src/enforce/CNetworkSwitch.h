#pragma once
// Switches the machine's physical network devices off when the network limit runs out, and on
// again when it allows use. Virtual devices made by software are never touched.

#include "enforce/CEnforcementState.h"
#include "platform/INetDeviceTable.h"

namespace hk {

class CNetworkSwitch {
public:
    CNetworkSwitch(INetDeviceTable& devices, CEnforcementState& state) : m_devices(devices), m_state(state) {}

    // bOn 1 = on, 0 = off. True when the run took place, so the controller's m_bNetOn takes
    // bOn (whatever happened to single devices); false when a shutdown is under way and
    // m_bNetOn keeps its value.
    bool SwitchNetwork(int bOn);

private:
    // Whether the device must change for the requested state.
    bool Qualifies(const std::string& id, bool bOn);

    INetDeviceTable& m_devices;
    CEnforcementState& m_state;
};

}  // namespace hk
