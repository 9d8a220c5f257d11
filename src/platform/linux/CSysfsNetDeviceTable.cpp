/*
 * Reads network device facts from the sysfs tree under m_root and switches devices through an
 * ILinkSwitch. Each query joins the root, class/net and the device id into a folder path. It then
 * reads a small attribute file or follows a link there, and turns the text into a status, class
 * name, enumerator or bus number. SetEnabled reads the interface index and hands it to the link
 * switch. CRtnlLinkSwitch sends one RTM_NEWLINK request over a route netlink socket and waits for
 * its acknowledgement.
 */
#include "platform/linux/CSysfsNetDeviceTable.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hk {

namespace {

bool ReadSmallFile(const std::string& path, std::string& out) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    // One read of at most 4095 bytes is taken. Trailing newlines and blanks are then stripped, so
    // "1\n" compares equal to "1".
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n < 0) return false;
    out.assign(buf, static_cast<size_t>(n));
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return true;
}

bool RealPath(const std::string& path, std::string& out) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return false;
    out = buf;
    return true;
}

// The target text of a symbolic link (sysfs links end in the name of what they point to).
bool ReadLink(const std::string& path, std::string& out) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return false;
    out.assign(buf, static_cast<size_t>(n));
    return true;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Any rfkill entry under phy80211 whose hard file reads "1" blocks the radio. A device without
// phy80211, such as a wired one, is never blocked.
bool IsHardBlocked(const std::string& devDir) {
    const std::string phy = devDir + "/phy80211";
    DIR* dir = opendir(phy.c_str());
    if (!dir) return false;
    bool blocked = false;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "rfkill", 6) != 0) continue;
        std::string hard;
        if (ReadSmallFile(phy + "/" + e->d_name + "/hard", hard) && hard == "1") blocked = true;
    }
    closedir(dir);
    return blocked;
}

}  // namespace

CSysfsNetDeviceTable::CSysfsNetDeviceTable(std::string sysRoot, ILinkSwitch& linkSwitch)
    : m_root(std::move(sysRoot)), m_link(linkSwitch) {
    // Resolved once so that ReadBusNumber can compare it with resolved device paths; the
    // unresolved text is used if resolving fails.
    if (!RealPath(m_root + "/devices", m_devicesTop)) m_devicesTop = m_root + "/devices";
}

std::string CSysfsNetDeviceTable::DeviceDir(const std::string& id) const { return m_root + "/class/net/" + id; }

bool CSysfsNetDeviceTable::ListDevices(std::vector<std::string>& ids) {
    ids.clear();
    const std::string dirPath = m_root + "/class/net";
    DIR* dir = opendir(dirPath.c_str());
    if (!dir) return false;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        ids.emplace_back(e->d_name);
    }
    closedir(dir);
    // Sorted so the order does not depend on the order in which the directory lists its entries.
    std::sort(ids.begin(), ids.end());
    return true;
}

bool CSysfsNetDeviceTable::ReadStatus(const std::string& id, NetDeviceStatus& status) {
    std::string text;
    if (!ReadSmallFile(DeviceDir(id) + "/flags", text) || text.empty()) return false;
    char* end = nullptr;
    // The flags file holds hex text such as "0x1003". Base 16 accepts the 0x prefix, and with bit
    // 0x1 (IFF_UP) set the device reports no problem.
    const unsigned long flags = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0') return false;
    status = {};
    status.status = DN_DISABLEABLE;  // any interface can be taken down administratively
    // The hard block is checked first, so a blocked radio reports the hardware problem even when
    // it is also down.
    if (IsHardBlocked(DeviceDir(id))) {
        status.status |= DN_HAS_PROBLEM;
        status.problem = CM_PROB_HARDWARE_DISABLED;
    } else if (!(flags & IFF_UP)) {
        status.status |= DN_HAS_PROBLEM;
        status.problem = CM_PROB_DISABLED;
    }
    return true;
}

bool CSysfsNetDeviceTable::ReadClass(const std::string& id, std::string& className) {
    std::string uevent;
    if (!ReadSmallFile(DeviceDir(id) + "/uevent", uevent)) return false;
    // DEVTYPE=wwan matches either as an inner line or as the last line, whose newline
    // ReadSmallFile has dropped.
    className = (uevent.find("DEVTYPE=wwan\n") != std::string::npos ||
                 (uevent.size() >= 12 && uevent.compare(uevent.size() - 12, 12, "DEVTYPE=wwan") == 0))
                    ? "Modem"
                    : "Net";
    return true;
}

bool CSysfsNetDeviceTable::ReadEnumerator(const std::string& id, std::string& enumerator) {
    const std::string link = DeviceDir(id) + "/device";
    struct stat st {};
    if (lstat(link.c_str(), &st) != 0) {
        // Only a missing link means a software-made device; other lstat errors are failures.
        if (errno != ENOENT) return false;
        enumerator = "ROOT";  // no hardware behind it
        return true;
    }
    std::string subsystem;
    // The subsystem link ends in the bus name, so a target ending in bus/pci gives "PCI".
    if (!ReadLink(link + "/subsystem", subsystem)) return false;
    enumerator = BaseName(subsystem);
    for (char& c : enumerator) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return !enumerator.empty();
}

bool CSysfsNetDeviceTable::ReadBusNumber(const std::string& id, uint32_t& bus) {
    std::string dir;
    if (!RealPath(DeviceDir(id) + "/device", dir)) return false;
    const std::string& top = m_devicesTop;
    // Walk up to the first PCI function or USB device: its bus is the device's bus. Devices on
    // buses without numbers (platform, SDIO) are on bus 0.
    while (dir.size() > top.size() && dir.compare(0, top.size(), top) == 0) {
        const std::string name = BaseName(dir);
        unsigned domain = 0, pciBus = 0, slot = 0, fn = 0;
        char tail = 0;
        std::string sub;
        // A PCI function folder such as "0000:03:00.0" parses exactly four fields, with nothing
        // left over for %c, and gives bus 3. Its subsystem link must also name pci.
        if (std::sscanf(name.c_str(), "%x:%x:%x.%x%c", &domain, &pciBus, &slot, &fn, &tail) == 4 &&
            ReadLink(dir + "/subsystem", sub) && BaseName(sub) == "pci") {
            bus = pciBus;
            return true;
        }
        std::string busnum;
        // USB devices carry a decimal busnum file.
        if (ReadSmallFile(dir + "/busnum", busnum) && !busnum.empty()) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(busnum.c_str(), &end, 10);
            if (*end == '\0') {
                bus = static_cast<uint32_t>(v);
                return true;
            }
        }
        // Steps to the parent folder; the loop ends once dir shrinks to m_devicesTop.
        dir.resize(dir.rfind('/'));
    }
    bus = 0;
    return true;
}

bool CSysfsNetDeviceTable::SetEnabled(const std::string& id, bool bEnable) {
    std::string text;
    if (!ReadSmallFile(DeviceDir(id) + "/ifindex", text)) return false;
    char* end = nullptr;
    const long index = std::strtol(text.c_str(), &end, 10);
    // The index must be positive and must fit the int that SetLinkUp takes.
    if (*end != '\0' || index <= 0 || index > INT_MAX) return false;
    return m_link.SetLinkUp(static_cast<int>(index), bEnable);
}

bool CRtnlLinkSwitch::SetLinkUp(int ifindex, bool bUp) {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    struct {
        nlmsghdr nl;
        ifinfomsg ifi;
    } req{};
    req.nl.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    req.nl.nlmsg_type = RTM_NEWLINK;
    // NLM_F_ACK asks the kernel for an NLMSG_ERROR reply even on success, and that reply carries
    // error 0.
    req.nl.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
    req.nl.nlmsg_seq = 1;
    req.ifi.ifi_family = AF_UNSPEC;
    req.ifi.ifi_index = ifindex;
    req.ifi.ifi_flags = bUp ? IFF_UP : 0;
    // ifi_change limits the change to IFF_UP, and ifi_flags gives its new value, so the other
    // flags stay as they are.
    req.ifi.ifi_change = IFF_UP;
    bool ok = false;
    if (send(fd, &req, req.nl.nlmsg_len, 0) == static_cast<ssize_t>(req.nl.nlmsg_len)) {
        alignas(nlmsghdr) char buf[4096];
        pollfd p{fd, POLLIN, 0};
        // Waits at most 5 seconds for the acknowledgement; a timeout leaves ok false.
        if (poll(&p, 1, 5000) == 1) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            int len = static_cast<int>(n);
            for (auto* nl = reinterpret_cast<nlmsghdr*>(buf); n > 0 && NLMSG_OK(nl, len); nl = NLMSG_NEXT(nl, len)) {
                if (nl->nlmsg_type == NLMSG_ERROR && nl->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
                    const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(nl));
                    ok = e->error == 0;
                    // The kernel reports a negative errno, which is stored here as a positive
                    // value.
                    if (!ok) errno = -e->error;
                }
            }
        }
    }
    // close could overwrite errno, so the value from the request is kept across it.
    const int saved = errno;
    close(fd);
    errno = saved;
    return ok;
}

}  // namespace hk
