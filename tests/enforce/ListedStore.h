#pragma once
// The real settings store in a temporary folder, holding the software list of a test, with the
// Linux process platform as its running test and folder keys.

#include "ProcessTestSupport.h"
#include "enforce/IProcessRegistry.h"
#include "platform/IProcessPlatform.h"
#include "store/CDataStore.h"

#include <memory>
#include <string>
#include <vector>

namespace hk::test {

class CListedStore {
public:
    explicit CListedStore(IProcessPlatform& platform) : m_platform(platform) {
        StoreOptions o;
        o.dir = m_dir.Path();
        o.hashOpsLimit = 1;  // the smallest password hash cost keeps start-up fast
        o.hashMemLimit = 8192;
        m_store = std::make_unique<CDataStore>(std::move(o));
        m_store->SetProcessPlatform(&m_platform);
        m_registry = std::make_unique<CStoreProcessRegistry>(*m_store);
    }

    // Lists a program by its folder (or, in a shared binary folder, its file).
    void Add(const std::string& name, const std::string& programOrFolder) {
        SoftwareList entries(1);
        entries.front().Name = name;
        entries.front().InstallPath = m_platform.FolderKeyOf(programOrFolder);
        m_store->AddSoftware(std::move(entries));
    }

    // The process ids attached to the entry, newest first.
    std::vector<uint32_t> Attached(const std::string& name) {
        std::lock_guard lock(m_store->SoftwareListMutex());
        for (const SoftwareEntry& e : m_store->GetSoftwareList())
            if (e.Name == name) return {e.processes.begin(), e.processes.end()};
        return {};
    }

    IProcessRegistry& Registry() { return *m_registry; }
    CDataStore& Store() { return *m_store; }

private:
    IProcessPlatform& m_platform;
    CTempDir m_dir;
    std::unique_ptr<CDataStore> m_store;
    std::unique_ptr<CStoreProcessRegistry> m_registry;
};

}  // namespace hk::test
