#include "enforce/CNetworkSwitch.h"

#include <strings.h>

#include <vector>

namespace hk {

namespace {
bool SameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }
}  // namespace

bool CNetworkSwitch::Qualifies(const std::string& id, bool bOn) {
    NetDeviceStatus st;
    if (!m_devices.ReadStatus(id, st)) return false;
    // The state test comes first, so a run with nothing to change costs one status read per
    // device; the property tests below then only pick out the devices the switch may touch.
    const bool bDisabled = (st.status & DN_HAS_PROBLEM) && st.problem == CM_PROB_DISABLED;
    if (bOn ? !bDisabled
            : (bDisabled || !(st.status & DN_DISABLEABLE) || st.problem == CM_PROB_HARDWARE_DISABLED))
        return false;
    std::string cls;
    if (!m_devices.ReadClass(id, cls)) cls.clear();
    const bool bNet = SameText(cls, "Net");
    if (!bNet && !SameText(cls, "Modem")) return false;
    if (bNet) {
        // Modems are taken as they are; network devices only when they sit on real hardware.
        std::string enumerator;
        if (!m_devices.ReadEnumerator(id, enumerator)) enumerator.clear();
        if (SameText(enumerator, "ROOT")) return false;
        uint32_t bus = 0;
        if (!m_devices.ReadBusNumber(id, bus) || bus == 0xFFFFFFFFu) return false;
    }
    return true;
}

bool CNetworkSwitch::SwitchNetwork(int bOn) {
    if (m_state.m_nShuttingDown.load() == 1) return false;
    std::lock_guard lock(m_state.m_lock);
    std::vector<std::string> ids;
    if (m_devices.ListDevices(ids)) {
        for (const std::string& id : ids) {
            // A shutdown requested meanwhile ends the run at the next device.
            if (m_state.m_nShuttingDown.load() == 1) break;
            if (Qualifies(id, bOn != 0)) m_devices.SetEnabled(id, bOn != 0);  // a refusal is ignored
        }
    }
    return true;
}

}  // namespace hk
