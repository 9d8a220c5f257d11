#include "platform/linux/CLinuxProcessPlatform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace hk {

namespace {

int PidfdOpen(uint32_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

// A process descriptor becomes readable when its process has ended.
bool HasEnded(int pidfd) {
    pollfd p{pidfd, POLLIN, 0};
    const int n = poll(&p, 1, 0);
    return n != 0;  // an error counts as ended: the descriptor no longer tells us anything
}

bool RealPath(const std::string& path, std::string& out) {
    char buf[PATH_MAX];
    if (path.empty() || !realpath(path.c_str(), buf)) return false;
    out = buf;
    return true;
}

const char* const kSharedFolders[] = {"/usr/bin", "/bin", "/usr/sbin", "/usr/local/bin", "/usr/games"};

}  // namespace

CLinuxProcessPlatform::CLinuxProcessPlatform() = default;

CLinuxProcessPlatform::~CLinuxProcessPlatform() {
    for (auto& [pid, pin] : m_pins) close(pin.fd);
}

const std::vector<std::string>& CLinuxProcessPlatform::SharedBinaryFolders() {
    // Both the names and their resolved forms: /bin is a link to /usr/bin on merged systems.
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> v;
        for (const char* f : kSharedFolders) {
            v.emplace_back(f);
            std::string real;
            if (RealPath(f, real) && real != f) v.push_back(real);
        }
        return v;
    }();
    return folders;
}

std::string CLinuxProcessPlatform::FolderKeyOf(const std::string& exePath) {
    constexpr auto kKeep = std::chrono::minutes(5);
    constexpr size_t kMaxKeys = 4096;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_keyMutex);
        auto it = m_keys.find(exePath);
        if (it != m_keys.end() && it->second.expires > now) return it->second.key;
    }
    std::string key = ResolveKey(exePath);
    if (!key.empty()) {  // an unresolvable path is tried again next time
        std::lock_guard lock(m_keyMutex);
        if (m_keys.size() >= kMaxKeys) m_keys.clear();
        m_keys[exePath] = CachedKey{key, now + kKeep};
    }
    return key;
}

bool CLinuxProcessPlatform::IsSharedFolder(const std::string& realFolder) {
    for (const std::string& shared : SharedBinaryFolders())
        if (strcasecmp(shared.c_str(), realFolder.c_str()) == 0) return true;
    return false;
}

std::string CLinuxProcessPlatform::ResolveKey(const std::string& exePath) {
    // An existing program file is resolved first, so a link such as /usr/bin/app pointing to
    // /opt/app/app gives the same key as the process, whose path the system reports resolved.
    std::string real;
    struct stat st {};
    if (!exePath.empty() && exePath.back() != '/' && RealPath(exePath, real) && stat(real.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode)) {
        const size_t slash = real.rfind('/');
        std::string folder = slash == 0 ? std::string("/") : real.substr(0, slash);
        if (IsSharedFolder(folder)) return real;  // many programs share this folder: the file is the key
        return slash == 0 ? folder : folder + '/';
    }
    // Otherwise the folder is the text up to and including the last '/', or the whole text when
    // the only slash leads it.
    const size_t slash = exePath.rfind('/');
    const std::string folder = (slash != std::string::npos && slash > 0) ? exePath.substr(0, slash + 1) : exePath;
    if (!RealPath(folder, real)) return {};
    if (IsSharedFolder(real)) return {};  // a missing program in a shared folder has no key
    if (real.back() != '/') real += '/';
    return real;
}

bool CLinuxProcessPlatform::ListProcessIds(std::vector<uint32_t>& pids) { return ListProcIds(pids); }

bool CLinuxProcessPlatform::ReadExecutablePath(uint32_t pid, std::string& path) { return ReadExeLink(pid, path); }

bool CLinuxProcessPlatform::ListProcIds(std::vector<uint32_t>& pids) {
    pids.clear();
    DIR* dir = opendir("/proc");
    if (!dir) return false;
    while (dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] < '1' || name[0] > '9') continue;
        char* end = nullptr;
        const unsigned long v = std::strtoul(name, &end, 10);
        if (*end == '\0' && v <= UINT32_MAX) pids.push_back(static_cast<uint32_t>(v));
    }
    closedir(dir);
    return true;
}

bool CLinuxProcessPlatform::ReadExeLink(uint32_t pid, std::string& path) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/%u/exe", pid);
    char buf[PATH_MAX];
    const ssize_t n = readlink(link, buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return false;
    path.assign(buf, static_cast<size_t>(n));
    // A program whose file was replaced while it runs (an upgrade) still belongs to its folder.
    static const std::string kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        path.resize(path.size() - kDeleted.size());
    return path[0] == '/';
}

bool CLinuxProcessPlatform::Pin(uint32_t pid, const std::string& path) {
    if (pid == 0) return false;
    {
        std::lock_guard lock(m_pinMutex);
        auto it = m_pins.find(pid);
        if (it != m_pins.end()) {
            if (!HasEnded(it->second.fd) && it->second.path == path) return true;
            close(it->second.fd);
            m_pins.erase(it);
        }
    }
    // Descriptor first, then the path again: if the process still runs after the second read,
    // the descriptor and the path belong to the same process.
    const int fd = PidfdOpen(pid);
    if (fd < 0) return false;
    std::string now;
    if (!ReadExeLink(pid, now) || now != path || HasEnded(fd)) {
        close(fd);
        return false;
    }
    std::lock_guard lock(m_pinMutex);
    auto [it, inserted] = m_pins.try_emplace(pid, PinEntry{fd, path});
    if (!inserted) {  // another thread pinned it meanwhile
        close(it->second.fd);
        it->second = PinEntry{fd, path};
    }
    return true;
}

bool CLinuxProcessPlatform::PinnedPath(uint32_t pid, std::string& path) {
    std::lock_guard lock(m_pinMutex);
    auto it = m_pins.find(pid);
    if (it == m_pins.end()) return false;
    path = it->second.path;
    return true;
}

bool CLinuxProcessPlatform::Unpin(uint32_t pid) {
    std::lock_guard lock(m_pinMutex);
    auto it = m_pins.find(pid);
    if (it == m_pins.end()) return true;
    if (!HasEnded(it->second.fd)) return false;
    close(it->second.fd);
    m_pins.erase(it);
    return true;
}

void CLinuxProcessPlatform::TakeEndedPins(std::vector<std::pair<uint32_t, std::string>>& ended) {
    std::lock_guard lock(m_pinMutex);
    for (auto it = m_pins.begin(); it != m_pins.end();) {
        if (HasEnded(it->second.fd)) {
            close(it->second.fd);
            ended.emplace_back(it->first, std::move(it->second.path));
            it = m_pins.erase(it);
        } else {
            ++it;
        }
    }
}

void CLinuxProcessPlatform::Release(uint32_t pid) {
    std::lock_guard lock(m_pinMutex);
    auto it = m_pins.find(pid);
    if (it != m_pins.end()) {
        close(it->second.fd);
        m_pins.erase(it);
    }
}

bool CLinuxProcessPlatform::IsRunning(uint32_t pid) {
    std::lock_guard lock(m_pinMutex);
    auto it = m_pins.find(pid);
    if (it == m_pins.end()) return false;
    if (!HasEnded(it->second.fd)) return true;
    close(it->second.fd);
    m_pins.erase(it);
    return false;
}

bool CLinuxProcessPlatform::Terminate(uint32_t pid) {
    std::lock_guard lock(m_pinMutex);
    auto it = m_pins.find(pid);
    if (it == m_pins.end()) return false;
    return syscall(SYS_pidfd_send_signal, it->second.fd, SIGKILL, nullptr, 0) == 0;
}

}  // namespace hk
