/*
 * Builds a fake sysfs tree and a link switch that changes nothing, so the network switch's
 * selection rules can run without touching real interfaces. The CFakeSysfs constructor first
 * creates the device folders and links each one's subsystem into bus/pci, bus/usb or bus/platform.
 * It then writes a class/net/<name> entry for every Iface, with its flags, ifindex and uevent
 * files and an optional device link. The tree is removed when the object is destroyed, because its
 * CTempDir member owns the folder. Root() is the path to hand to a device table, and
 * CRecordingLinks is the switch that table calls.
 */
#pragma once
// A sysfs tree in a temporary folder and a link switch that only records, for the network switch.

#include "ProcessTestSupport.h"
#include "platform/INetDeviceTable.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hk::test {

namespace fs = std::filesystem;

// Creating the parent folders first lets deep paths such as phy80211/rfkill3/hard be written in
// one call; an existing file is overwritten.
inline void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Records link changes instead of making them.
class CRecordingLinks : public ILinkSwitch {
public:
    bool SetLinkUp(int ifindex, bool bUp) override {
        m_calls.emplace_back(ifindex, bUp);
        // The call is recorded even when refused, so tests can check that a refused device was
        // still tried.
        return !m_bRefuse;
    }
    std::vector<std::pair<int, bool>> m_calls;
    bool m_bRefuse = false;
};

// A sysfs tree in a temporary folder: <root>/devices with a PCI function on bus 3, a USB device
// on bus 2 and a platform device, <root>/bus/{pci,usb,platform}, and <root>/class/net entries.
class CFakeSysfs {
public:
    // None gives an entry with no device link, which marks a software interface; Dangling links to
    // devices/gone, which is never created, so the link is broken.
    enum Bus { None, Pci, Usb, Platform, Dangling };
    struct Iface {
        std::string name;
        int ifindex;
        Bus bus;
        bool up;
        // wwan adds DEVTYPE=wwan to uevent, hardBlocked writes an rfkill hard file holding 1, and
        // noFlags leaves the flags file out.
        bool wwan = false;
        bool hardBlocked = false;
        bool noFlags = false;
    };

    explicit CFakeSysfs(const std::vector<Iface>& ifaces) {
        const fs::path r = m_tmp.Path();
        for (const char* b : {"pci", "usb", "platform"}) fs::create_directories(r / "bus" / b);
        const fs::path pci = r / "devices/pci0000:00/0000:03:00.0";
        // The USB device sits below the PCI controller 0000:00:14.0, and its interface folder
        // 2-1:1.0 is a child of it; busnum, written below, holds 2.
        const fs::path usbDev = r / "devices/pci0000:00/0000:00:14.0/usb2/2-1";
        const fs::path usbIf = usbDev / "2-1:1.0";
        const fs::path plat = r / "devices/platform/ff540000.ethernet";
        fs::create_directories(pci);
        fs::create_directories(usbIf);
        fs::create_directories(plat);
        fs::create_directory_symlink(r / "bus/pci", pci / "subsystem");
        // The controller folder gets its own pci subsystem link, so the USB entries lie under a
        // folder that also reports PCI.
        fs::create_directory_symlink(r / "bus/pci", pci.parent_path() / "0000:00:14.0/subsystem");
        fs::create_directory_symlink(r / "bus/usb", usbDev / "subsystem");
        fs::create_directory_symlink(r / "bus/usb", usbIf / "subsystem");
        fs::create_directory_symlink(r / "bus/platform", plat / "subsystem");
        WriteFile(usbDev / "busnum", "2\n");
        for (const Iface& i : ifaces) {
            const fs::path d = r / "class/net" / i.name;
            fs::create_directories(d);
            // The two values differ only in the lowest bit, IFF_UP.
            if (!i.noFlags) WriteFile(d / "flags", i.up ? "0x1003\n" : "0x1002\n");
            WriteFile(d / "ifindex", std::to_string(i.ifindex) + "\n");
            WriteFile(d / "uevent", "INTERFACE=" + i.name + "\nIFINDEX=" + std::to_string(i.ifindex) + "\n" +
                                        (i.wwan ? "DEVTYPE=wwan\n" : ""));
            const std::map<Bus, fs::path> target = {
                {Pci, pci}, {Usb, usbIf}, {Platform, plat}, {Dangling, r / "devices/gone"}};
            // The guard keeps None out of target.at(), which would throw for a bus missing from
            // the map.
            if (i.bus != None) fs::create_directory_symlink(target.at(i.bus), d / "device");
            if (i.hardBlocked) WriteFile(d / "phy80211/rfkill3/hard", "1\n");
        }
    }
    std::string Root() const { return m_tmp.Path(); }

private:
    CTempDir m_tmp;
};

}  // namespace hk::test
