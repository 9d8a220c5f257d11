#pragma once
// The in-memory software list with its running-process registry and the one mutex that guards
// both. The process watch calls Register/Unregister from its threads; everything else runs on
// the main thread.

#include "store/CDataStore.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace hk {

class CSoftwareRegistry {
public:
    CSoftwareRegistry() = default;
    ~CSoftwareRegistry();
    CSoftwareRegistry(const CSoftwareRegistry&) = delete;
    CSoftwareRegistry& operator=(const CSoftwareRegistry&) = delete;

    std::mutex& Mutex() { return m_mutex; }
    SoftwareList& List() { return m_list; }  // walk it only while holding Mutex()
    void SetPlatform(IProcessPlatform* platform) { m_pPlatform.store(platform); }

    // The key of an executable's folder: the platform's key, or without a platform the text up to
    // and including the last '/' (the whole text when there is none past the first byte).
    std::string FolderKeyOf(const std::string& exePath) const;

    // Callers hold Mutex(). The first entry whose Name / InstallPath equals the text ignoring
    // letter case; end() when none.
    SoftwareList::iterator FindByName(const std::string& name);
    SoftwareList::iterator FindByFolder(const std::string& folderKey);

    bool Register(const std::string& exePath, uint32_t pid);
    bool Unregister(const std::string& exePath, uint32_t pid);
    bool Collect(std::vector<ProcessEntry>* pOut);

private:
    std::mutex m_mutex;
    SoftwareList m_list;
    std::atomic<IProcessPlatform*> m_pPlatform{nullptr};
};

}  // namespace hk
