// The network switch: its selection and decision rules over a fake sysfs tree and over a fake
// device table, and the real administrative link switch on veth devices inside a private network
// namespace made by the test. Nothing here touches this machine's own interfaces.

#include "FakeSysfs.h"
#include "ProcessTestSupport.h"
#include "enforce/CNetworkSwitch.h"
#include "platform/linux/CSysfsNetDeviceTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <net/if.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using test::CFakeSysfs;
using test::CRecordingLinks;

TEST(NetworkSwitch, SelectionRulesOnSysfs) {
    using S = CFakeSysfs;
    // name, ifindex, bus, up, wwan, hard-blocked, flags missing
    CFakeSysfs sys({
        {"eth0", 2, S::Pci, true},                        // wired, on: switched off
        {"eth1", 3, S::Pci, false},                       // wired, disabled by hand: switched on
        {"usb0", 4, S::Usb, true},                        // USB adapter: on bus 2
        {"end0", 5, S::Platform, false},                  // on-chip adapter: bus 0, still hardware
        {"wlan0", 6, S::Pci, true, false, true},          // radio blocked by a hardware switch
        {"wlan1", 7, S::Pci, false, false, true},         // ... and down: not "disabled by hand"
        {"veth0", 8, S::None, true},                      // made by software: never touched
        {"br0", 9, S::None, false},
        {"wwan0", 10, S::Usb, false, true},               // modem, off
        {"wwan1", 11, S::None, true, true},               // modem without hardware link: taken as it is
        {"bad0", 12, S::Dangling, true},                  // broken device link: no bus number
        {"odd0", 13, S::Pci, true, false, false, true},   // status unreadable
        {"lo", 1, S::None, true},
    });
    CRecordingLinks links;
    CSysfsNetDeviceTable table(sys.Root(), links);
    CEnforcementState state;
    CNetworkSwitch sw(table, state);

    EXPECT_TRUE(sw.SwitchNetwork(0));
    EXPECT_THAT(links.m_calls, UnorderedElementsAre(Pair(2, false), Pair(4, false), Pair(11, false)));
    links.m_calls.clear();
    EXPECT_TRUE(sw.SwitchNetwork(1));
    EXPECT_THAT(links.m_calls, UnorderedElementsAre(Pair(3, true), Pair(5, true), Pair(10, true)));

    // The properties the rules rely on, read back.
    std::string text;
    uint32_t bus = 99;
    EXPECT_TRUE(table.ReadEnumerator("eth0", text));
    EXPECT_EQ(text, "PCI");
    EXPECT_TRUE(table.ReadBusNumber("eth0", bus));
    EXPECT_EQ(bus, 3u);
    EXPECT_TRUE(table.ReadBusNumber("usb0", bus));
    EXPECT_EQ(bus, 2u);
    EXPECT_TRUE(table.ReadEnumerator("veth0", text));
    EXPECT_EQ(text, "ROOT");
    EXPECT_TRUE(table.ReadClass("wwan0", text));
    EXPECT_EQ(text, "Modem");
    EXPECT_FALSE(table.ReadBusNumber("bad0", bus));
}

TEST(NetworkSwitch, NothingToChangeAndNoDeviceList) {
    CRecordingLinks links;
    CEnforcementState state;
    CFakeSysfs allOn({{"eth0", 2, CFakeSysfs::Pci, true}, {"usb0", 4, CFakeSysfs::Usb, true}});
    CSysfsNetDeviceTable table(allOn.Root(), links);
    EXPECT_TRUE(CNetworkSwitch(table, state).SwitchNetwork(1));
    EXPECT_THAT(links.m_calls, IsEmpty());

    // No device list at all: nothing switched, and the run still counts as done.
    CSysfsNetDeviceTable missing(allOn.Root() + "/nowhere", links);
    EXPECT_TRUE(CNetworkSwitch(missing, state).SwitchNetwork(0));
    EXPECT_THAT(links.m_calls, IsEmpty());

    // A refused change is ignored and the run goes on with the next device.
    links.m_bRefuse = true;
    EXPECT_TRUE(CNetworkSwitch(table, state).SwitchNetwork(0));
    EXPECT_THAT(links.m_calls, ElementsAre(Pair(2, false), Pair(4, false)));
}

// A device table with every property set by the test, counting the reads.
class CFakeDevices : public INetDeviceTable {
public:
    struct Dev {
        std::string id;
        uint32_t status = DN_DISABLEABLE;
        uint32_t problem = 0;
        std::string cls = "Net";
        std::string enumerator = "PCI";
        int64_t bus = 1;  // -1: cannot be read
    };
    std::vector<Dev> m_devs;
    std::vector<std::string> m_changes;
    int m_nReads = 0;
    std::function<void()> m_onChange;

    const Dev& Get(const std::string& id) const {
        for (const Dev& d : m_devs)
            if (d.id == id) return d;
        throw std::logic_error("no device " + id);
    }
    bool ListDevices(std::vector<std::string>& ids) override {
        for (const Dev& d : m_devs) ids.push_back(d.id);
        return true;
    }
    bool ReadStatus(const std::string& id, NetDeviceStatus& st) override {
        ++m_nReads;
        st = {Get(id).status, Get(id).problem};
        return true;
    }
    bool ReadClass(const std::string& id, std::string& c) override {
        ++m_nReads;
        c = Get(id).cls;
        return true;
    }
    bool ReadEnumerator(const std::string& id, std::string& e) override {
        ++m_nReads;
        e = Get(id).enumerator;
        return true;
    }
    bool ReadBusNumber(const std::string& id, uint32_t& b) override {
        ++m_nReads;
        if (Get(id).bus < 0) return false;
        b = static_cast<uint32_t>(Get(id).bus);
        return true;
    }
    bool SetEnabled(const std::string& id, bool bEnable) override {
        m_changes.push_back(id + (bEnable ? "+" : "-"));
        if (m_onChange) m_onChange();
        return true;
    }
};

TEST(NetworkSwitch, DecisionRulesBeyondSysfs) {
    CFakeDevices devs;
    devs.m_devs = {
        {"fixed", 0},                                          // cannot be disabled
        {"nobus", DN_DISABLEABLE, 0, "Net", "PCI", 0xFFFFFFFFll},  // "no bus" marker
        {"unread", DN_DISABLEABLE, 0, "Net", "PCI", -1},
        {"root", DN_DISABLEABLE, 0, "net", "root"},           // letter case does not matter
        {"printer", DN_DISABLEABLE, 0, "Printer"},
        {"modem", DN_DISABLEABLE | DN_HAS_PROBLEM, CM_PROB_DISABLED, "MODEM", "ROOT", -1},
        {"nic", DN_DISABLEABLE},
    };
    CEnforcementState state;
    CNetworkSwitch sw(devs, state);
    EXPECT_TRUE(sw.SwitchNetwork(0));
    EXPECT_THAT(devs.m_changes, ElementsAre("nic-"));
    devs.m_changes.clear();
    devs.m_nReads = 0;
    EXPECT_TRUE(sw.SwitchNetwork(1));
    EXPECT_THAT(devs.m_changes, ElementsAre("modem+"));
    // Only the disabled modem needs more than its status read.
    EXPECT_EQ(devs.m_nReads, static_cast<int>(devs.m_devs.size()) + 1);
}

TEST(NetworkSwitch, ShuttingDownStopsEverySwitching) {
    CFakeDevices devs;
    devs.m_devs = {{"a"}, {"b"}, {"c"}};
    CEnforcementState state;
    CNetworkSwitch sw(devs, state);
    // A shutdown requested during a run ends it at the next device.
    devs.m_onChange = [&] { state.m_nShuttingDown = 1; };
    EXPECT_TRUE(sw.SwitchNetwork(0));
    EXPECT_THAT(devs.m_changes, ElementsAre("a-"));
    // After that, no run happens at all and m_bNetOn keeps its value.
    devs.m_changes.clear();
    EXPECT_FALSE(sw.SwitchNetwork(0));
    EXPECT_FALSE(sw.SwitchNetwork(1));
    EXPECT_THAT(devs.m_changes, IsEmpty());
    EXPECT_EQ(devs.m_nReads, 4);  // only the first run's reads of "a": status and three properties
}

// ---- real links in a private network namespace ----------------------------------------------

// Runs `body` in a forked child inside new network and mount namespaces; 77 from the child means
// the namespaces could not be made.
int RunInPrivateNetns(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) return 77;
    if (child == 0) {
        if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) _exit(77);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 99;
    return WEXITSTATUS(status);
}

bool LinkIsUp(const std::string& sysRoot, const std::string& name) {
    std::ifstream f(sysRoot + "/class/net/" + name + "/flags");
    unsigned long flags = 0;
    f >> std::hex >> flags;
    return f && (flags & IFF_UP);
}

TEST(NetworkSwitch, RealLinksInPrivateNamespace) {
    test::CTempDir tmp;
    const std::string sys = tmp.Path() + "/sys";   // this namespace's own sysfs
    const std::string tree = tmp.Path() + "/tree"; // the same links, shown as PCI hardware
    const int rc = RunInPrivateNetns([&]() -> int {
        fs::create_directories(sys);
        if (mount("sysfs", sys.c_str(), "sysfs", 0, nullptr) != 0) return 77;
        if (std::system("ip link add hkv0 type veth peer name hkv1 >/dev/null 2>&1") != 0) return 77;
        if (std::system("ip link set hkv0 up && ip link set hkv1 up") != 0) return 10;
        if (!LinkIsUp(sys, "hkv0")) return 11;

        CRtnlLinkSwitch rtnl;
        CEnforcementState state;
        // As they are, veth links are made by software and never switched.
        CSysfsNetDeviceTable real(sys, rtnl);
        if (!CNetworkSwitch(real, state).SwitchNetwork(0) || !LinkIsUp(sys, "hkv0") || !LinkIsUp(sys, "hkv1")) return 12;

        // The same hkv0 presented as a PCI adapter: switched off and on again for real.
        fs::create_directories(tree + "/bus/pci");
        fs::create_directories(tree + "/devices/pci0000:00/0000:07:00.0");
        fs::create_directory_symlink(tree + "/bus/pci", tree + "/devices/pci0000:00/0000:07:00.0/subsystem");
        fs::create_directories(tree + "/class/net/hkv0");
        for (const char* f : {"flags", "ifindex", "uevent"})
            fs::create_symlink(sys + "/class/net/hkv0/" + f, tree + "/class/net/hkv0/" + f);
        fs::create_directory_symlink(tree + "/devices/pci0000:00/0000:07:00.0", tree + "/class/net/hkv0/device");
        CSysfsNetDeviceTable shown(tree, rtnl);
        CNetworkSwitch sw(shown, state);
        if (!sw.SwitchNetwork(0)) return 13;
        if (LinkIsUp(sys, "hkv0") || !LinkIsUp(sys, "hkv1")) return 14;
        if (!sw.SwitchNetwork(1)) return 15;
        if (!LinkIsUp(sys, "hkv0")) return 16;
        // An unknown interface index is refused, not misapplied.
        if (rtnl.SetLinkUp(999999, false)) return 17;
        return 0;
    });
    if (rc == 77) GTEST_SKIP() << "cannot make a private network namespace with veth links here (needs CAP_SYS_ADMIN and CAP_NET_ADMIN)";
    EXPECT_EQ(rc, 0) << "step that failed inside the namespace";
}

}  // namespace
}  // namespace hk
