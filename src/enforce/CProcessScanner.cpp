#include "enforce/CProcessScanner.h"

#include <vector>

namespace hk {

bool AttachProcess(IProcessRegistry& registry, IProcessTable& table, uint32_t pid, const std::string& path) {
    bool changed = false;
    std::string old;
    if (table.PinnedPath(pid, old) && old != path) {
        // The process replaced its program (exec): it no longer belongs to the old entry.
        registry.UnregisterProcess(old, pid);
        table.Release(pid);
        changed = true;
    }
    if (registry.RegisterProcess(path, pid)) {
        // If the process ended before the pin, the running test drops it at the next collection.
        table.Pin(pid, path);
        changed = true;
    }
    return changed;
}

bool CProcessScanner::ScanProcesses() {
    std::vector<uint32_t> pids;
    if (!m_table.ListProcessIds(pids)) return false;
    std::string path;
    for (uint32_t pid : pids) {
        if (!m_table.ReadExecutablePath(pid, path)) continue;  // ended, or not ours to read
        AttachProcess(m_registry, m_table, pid, path);
    }
    return m_registry.CollectRunningProcesses(nullptr);
}

void CProcessScanner::TerminateListedPrograms() {
    std::vector<ProcessEntry> running;
    m_registry.CollectRunningProcesses(&running);
    TerminateProcesses(running);
}

void CProcessScanner::TerminateProcesses(const std::vector<ProcessEntry>& processes) {
    for (const ProcessEntry& p : processes) m_table.Terminate(p.pid);  // failures are silent
}

}  // namespace hk
