#pragma once
// Network devices read from sysfs (<root>/class/net). A device with a `device` link is hardware:
// its enumerator is the bus it sits on; one without is made by software and reads as "ROOT".
// A WWAN device is a "Modem", every other one "Net". Administratively down reads as disabled
// (problem 22), a hard radio block as disabled by hardware (problem 29). Switching sets the
// administrative link state through the given link switch.

#include "platform/INetDeviceTable.h"

#include <string>

namespace hk {

class CSysfsNetDeviceTable : public INetDeviceTable {
public:
    CSysfsNetDeviceTable(std::string sysRoot, ILinkSwitch& linkSwitch);

    bool ListDevices(std::vector<std::string>& ids) override;
    bool ReadStatus(const std::string& id, NetDeviceStatus& status) override;
    bool ReadClass(const std::string& id, std::string& className) override;
    bool ReadEnumerator(const std::string& id, std::string& enumerator) override;
    bool ReadBusNumber(const std::string& id, uint32_t& bus) override;
    bool SetEnabled(const std::string& id, bool bEnable) override;

private:
    std::string DeviceDir(const std::string& id) const;
    std::string m_root;  // sysfs mount point, "/sys" in the program
    std::string m_devicesTop;  // resolved <root>/devices: the bus number search stops there
    ILinkSwitch& m_link;
};

// The administrative link state over rtnetlink, in the caller's network namespace.
class CRtnlLinkSwitch : public ILinkSwitch {
public:
    bool SetLinkUp(int ifindex, bool bUp) override;
};

}  // namespace hk
