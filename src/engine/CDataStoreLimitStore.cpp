/*
 * Lists, under the store's software-list lock, the name of each entry with attached processes,
 * each followed by CR LF; empty when none run.
 */
#include "engine/CDataStoreLimitStore.h"

#include <mutex>

namespace hk {

std::string CDataStoreLimitStore::RunningSoftwareNames() {
    std::string text;
    std::lock_guard<std::mutex> lock(m_store.SoftwareListMutex());
    for (const SoftwareEntry& entry : m_store.GetSoftwareList()) {
        if (!entry.processes.empty()) text += entry.Name + "\r\n";
    }
    return text;
}

}  // namespace hk
