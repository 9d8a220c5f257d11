#pragma once
// The software controller's full process scan at each tick and the termination of every running
// listed program when its countdown expires.

#include "enforce/IProcessRegistry.h"
#include "platform/IProcessTable.h"

namespace hk {

class CProcessScanner {
public:
    CProcessScanner(IProcessRegistry& registry, IProcessTable& table) : m_registry(registry), m_table(table) {}

    // Attaches every running process to the entry of its folder; true when a listed program runs.
    bool ScanProcesses();
    // Kills every running listed program (only processes pinned when they were attached).
    void TerminateListedPrograms();
    // Kills the given processes, copies handed out by CollectRunningProcesses; an id that is not
    // pinned (it ended, and may since name another program) is never signalled.
    void TerminateProcesses(const std::vector<ProcessEntry>& processes);

private:
    IProcessRegistry& m_registry;
    IProcessTable& m_table;
};

// A process attached under `path`: pins it, or detaches it again when it ended meanwhile is left
// to the next collection. A process that now runs another program than it was attached with is
// detached from the old entry first. True when the registry changed.
bool AttachProcess(IProcessRegistry& registry, IProcessTable& table, uint32_t pid, const std::string& path);

}  // namespace hk
