#pragma once
// The running-process registry of the software list, as the process scan and the watch threads
// use it. CDataStore provides it; CStoreProcessRegistry passes the calls on.

#include "store/CDataStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hk {

class IProcessRegistry {
public:
    virtual ~IProcessRegistry() = default;
    // True only when the process was newly attached to the entry of its folder.
    virtual bool RegisterProcess(const std::string& exePath, uint32_t pid) = 0;
    // Detaches the process from the entry of its folder, if attached; always true.
    virtual bool UnregisterProcess(const std::string& exePath, uint32_t pid) = 0;
    // Drops ended processes; true when any attached process still runs; copies the running ones.
    virtual bool CollectRunningProcesses(std::vector<ProcessEntry>* pOut) = 0;
};

class CStoreProcessRegistry : public IProcessRegistry {
public:
    explicit CStoreProcessRegistry(CDataStore& store) : m_store(store) {}
    bool RegisterProcess(const std::string& exePath, uint32_t pid) override { return m_store.RegisterProcess(exePath, pid); }
    bool UnregisterProcess(const std::string& exePath, uint32_t pid) override { return m_store.UnregisterProcess(exePath, pid); }
    bool CollectRunningProcesses(std::vector<ProcessEntry>* pOut) override { return m_store.CollectRunningProcesses(pOut); }

private:
    CDataStore& m_store;
};

}  // namespace hk
