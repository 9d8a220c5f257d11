#pragma once
// The machine's network devices as the network switch sees them: a list of present devices with
// a status, three properties and one change operation. Status bits and problem numbers follow the
// device installer's meaning, so the switching rules read the same on every system.

#include <cstdint>
#include <string>
#include <vector>

namespace hk {

constexpr uint32_t DN_HAS_PROBLEM = 0x400;
constexpr uint32_t DN_DISABLEABLE = 0x2000;
constexpr uint32_t CM_PROB_DISABLED = 22;
constexpr uint32_t CM_PROB_HARDWARE_DISABLED = 29;

struct NetDeviceStatus {
    uint32_t status = 0;   // DN_* bits
    uint32_t problem = 0;  // CM_PROB_* when DN_HAS_PROBLEM is set
};

class INetDeviceTable {
public:
    virtual ~INetDeviceTable() = default;
    // Ids of the present devices in enumeration order; false when no list can be obtained.
    virtual bool ListDevices(std::vector<std::string>& ids) = 0;
    virtual bool ReadStatus(const std::string& id, NetDeviceStatus& status) = 0;
    // "Net" or "Modem" for the devices the switch may touch.
    virtual bool ReadClass(const std::string& id, std::string& className) = 0;
    // The bus the device sits on; "ROOT" for devices made by software.
    virtual bool ReadEnumerator(const std::string& id, std::string& enumerator) = 0;
    virtual bool ReadBusNumber(const std::string& id, uint32_t& bus) = 0;
    // Enables or disables one device; false when the system refused.
    virtual bool SetEnabled(const std::string& id, bool bEnable) = 0;
};

// Administrative link state of one network interface, by interface index.
class ILinkSwitch {
public:
    virtual ~ILinkSwitch() = default;
    virtual bool SetLinkUp(int ifindex, bool bUp) = 0;
};

}  // namespace hk
