#pragma once
// Processes and program folders on Linux: /proc for the table, process file descriptors (pidfd)
// for the running test and termination, realpath for folder keys.

#include "platform/IProcessPlatform.h"
#include "platform/IProcessTable.h"

#include <chrono>
#include <map>
#include <mutex>
#include <unordered_map>
#include <string>
#include <vector>

namespace hk {

class CLinuxProcessPlatform : public IProcessPlatform, public IProcessTable {
public:
    CLinuxProcessPlatform();
    ~CLinuxProcessPlatform() override;
    CLinuxProcessPlatform(const CLinuxProcessPlatform&) = delete;
    CLinuxProcessPlatform& operator=(const CLinuxProcessPlatform&) = delete;

    // IProcessPlatform. IsRunning is true only for a pinned process that has not ended: a
    // registration whose process could not be pinned is dropped at the next collection.
    bool IsRunning(uint32_t pid) override;
    std::string FolderKeyOf(const std::string& exePath) override;

    // IProcessTable.
    bool ListProcessIds(std::vector<uint32_t>& pids) override;
    bool ReadExecutablePath(uint32_t pid, std::string& path) override;
    bool Pin(uint32_t pid, const std::string& path) override;
    bool PinnedPath(uint32_t pid, std::string& path) override;
    bool Unpin(uint32_t pid) override;
    void TakeEndedPins(std::vector<std::pair<uint32_t, std::string>>& ended) override;
    void Release(uint32_t pid) override;
    bool Terminate(uint32_t pid) override;

    // /proc readers without state, for the event feeds.
    static bool ListProcIds(std::vector<uint32_t>& pids);
    static bool ReadExeLink(uint32_t pid, std::string& path);

    // The folders whose programs are keyed by their own file, resolved.
    static const std::vector<std::string>& SharedBinaryFolders();

private:
    struct PinEntry {
        int fd = -1;
        std::string path;
    };
    std::string ResolveKey(const std::string& exePath);
    static bool IsSharedFolder(const std::string& realFolder);

    // Folder keys of recent paths: a scan meets the same few hundred program paths every minute,
    // and the paths it reads from /proc are already resolved, so their keys do not change.
    struct CachedKey {
        std::string key;
        std::chrono::steady_clock::time_point expires;
    };
    std::mutex m_keyMutex;  // a leaf lock
    std::unordered_map<std::string, CachedKey> m_keys;

    std::mutex m_pinMutex;  // a leaf lock: nothing else is taken while holding it
    std::map<uint32_t, PinEntry> m_pins;
};

}  // namespace hk
