/*
 * Keeps named software entries, each with an install folder and the pids attached to it, behind
 * one mutex so watch threads and the test can call in at the same time. Register and unregister
 * turn an executable path into a folder key through the platform, then find the entry ignoring
 * case. Collection erases each pid the platform no longer reports as running and lists the rest.
 */
#pragma once
// A registry with the software list's matching rules (folder key equal ignoring letter case,
// one attachment per id, collection through the platform's running test), for the watch tests.

#include "enforce/IProcessRegistry.h"
#include "platform/IProcessPlatform.h"

#include <mutex>
#include <strings.h>

namespace hk::test {

class CFakeSoftwareRegistry : public IProcessRegistry {
public:
    explicit CFakeSoftwareRegistry(IProcessPlatform& platform) : m_platform(platform) {}

    void Add(const std::string& name, const std::string& installPath) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(Entry{name, installPath, {}});
    }
    std::vector<uint32_t> Attached(const std::string& name) {
        std::lock_guard lock(m_mutex);
        for (const Entry& e : m_entries)
            if (e.name == name) return e.pids;
        return {};
    }

    bool RegisterProcess(const std::string& exePath, uint32_t pid) override {
        // The folder key is computed before locking, so the platform call runs outside the mutex.
        const std::string key = m_platform.FolderKeyOf(exePath);
        std::lock_guard lock(m_mutex);
        Entry* e = Find(key);
        // An empty key, an unknown folder or pid 0 is refused, and so is a pid already attached.
        // New pids go to the front, so Attached lists the newest first.
        if (!e || pid == 0) return false;
        for (uint32_t p : e->pids)
            if (p == pid) return false;
        e->pids.insert(e->pids.begin(), pid);
        return true;
    }
    bool UnregisterProcess(const std::string& exePath, uint32_t pid) override {
        const std::string key = m_platform.FolderKeyOf(exePath);
        std::lock_guard lock(m_mutex);
        // Unregistering reports true even when no entry or pid matched.
        if (Entry* e = Find(key); e && pid != 0) std::erase(e->pids, pid);
        return true;
    }
    bool CollectRunningProcesses(std::vector<ProcessEntry>* pOut) override {
        std::lock_guard lock(m_mutex);
        bool any = false;
        for (Entry& e : m_entries) {
            // Dead pids are erased during the scan itself. The result is true when at least one
            // pid in any entry was still running.
            std::erase_if(e.pids, [&](uint32_t pid) {
                if (!m_platform.IsRunning(pid)) return true;
                any = true;
                if (pOut) pOut->push_back(ProcessEntry{pid, e.name});
                return false;
            });
        }
        return any;
    }

private:
    struct Entry {
        std::string name, installPath;
        std::vector<uint32_t> pids;
    };
    Entry* Find(const std::string& key) {
        if (key.empty()) return nullptr;
        for (Entry& e : m_entries)
            if (strcasecmp(e.installPath.c_str(), key.c_str()) == 0) return &e;
        return nullptr;
    }

    IProcessPlatform& m_platform;
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace hk::test
