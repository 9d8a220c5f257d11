/*
 * Keeps, for each listed program, the process IDs seen running from its folder. All of them are
 * guarded by one mutex. Register and Unregister map an executable path to its folder key and add
 * or remove a PID on the entry whose InstallPath matches that key. Collect walks every entry under
 * the lock, drops PIDs no longer running and reports the rest. The platform pointer is atomic, so
 * it can be swapped while other threads read it.
 */
#include "store/CSoftwareRegistry.h"

#include "platform/IProcessPlatform.h"
#include "store/StoreText.h"

#include <algorithm>

namespace hk {

CSoftwareRegistry::~CSoftwareRegistry() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_list.clear();
}

std::string CSoftwareRegistry::FolderKeyOf(const std::string& exePath) const {
    if (IProcessPlatform* platform = m_pPlatform.load()) return platform->FolderKeyOf(exePath);
    const size_t slash = exePath.rfind('/');
    // Without a platform: "/opt/app/run" gives "/opt/app/", "/run" gives "/run" (its only slash is
    // at byte 0), and "run" gives "run".
    if (slash != std::string::npos && slash > 0) return exePath.substr(0, slash + 1);
    return exePath;
}

SoftwareList::iterator CSoftwareRegistry::FindByName(const std::string& name) {
    return std::find_if(m_list.begin(), m_list.end(),
                        [&](const SoftwareEntry& e) { return EqualsNoCase(e.Name, name); });
}

SoftwareList::iterator CSoftwareRegistry::FindByFolder(const std::string& folderKey) {
    return std::find_if(m_list.begin(), m_list.end(),
                        [&](const SoftwareEntry& e) { return EqualsNoCase(e.InstallPath, folderKey); });
}

bool CSoftwareRegistry::Register(const std::string& exePath, uint32_t pid) {
    const std::string key = FolderKeyOf(exePath);  // may touch the file system: outside the lock
    std::lock_guard<std::mutex> lock(m_mutex);
    if (key.empty() || pid == 0) return false;
    // An entry matches only when its InstallPath equals the key, ignoring letter case. That
    // includes the trailing '/' the fallback key keeps.
    const auto it = FindByFolder(key);
    if (it == m_list.end()) return false;
    // The same PID is never stored twice for one entry. New PIDs go to the front.
    if (std::find(it->processes.begin(), it->processes.end(), pid) != it->processes.end()) return false;
    it->processes.push_front(pid);
    return true;
}

bool CSoftwareRegistry::Unregister(const std::string& exePath, uint32_t pid) {
    const std::string key = FolderKeyOf(exePath);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unregister always reports true, whether or not anything was removed.
    if (key.empty() || pid == 0) return true;
    const auto it = FindByFolder(key);
    if (it == m_list.end()) return true;
    const auto p = std::find(it->processes.begin(), it->processes.end(), pid);
    if (p != it->processes.end()) it->processes.erase(p);
    return true;
}

bool CSoftwareRegistry::Collect(std::vector<ProcessEntry>* pOut) {
    // Loaded once before the lock, so one walk uses the same platform throughout.
    IProcessPlatform* platform = m_pPlatform.load();
    std::lock_guard<std::mutex> lock(m_mutex);
    bool anyRunning = false;
    for (SoftwareEntry& entry : m_list) {
        for (auto p = entry.processes.begin(); p != entry.processes.end();) {
            // Without a platform nothing can be shown to run, so nothing is kept.
            if (platform && platform->IsRunning(*p)) {
                anyRunning = true;
                // pOut is only appended to, never cleared first.
                if (pOut) pOut->push_back(ProcessEntry{*p, entry.Name});
                ++p;
            } else {
                p = entry.processes.erase(p);
            }
        }
    }
    return anyRunning;
}

}  // namespace hk
