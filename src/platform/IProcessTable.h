#pragma once
// The system's process table as the process scan, the watch threads and the termination see it.
// A process attached to the software list is pinned: its identity is held by the system (a
// process file descriptor on Linux), so the running test and termination reach that very process
// and never one that later received the same id.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hk {

class IProcessTable {
public:
    virtual ~IProcessTable() = default;
    // Ids of the running processes in the order the system lists them; false when unreadable.
    virtual bool ListProcessIds(std::vector<uint32_t>& pids) = 0;
    // Full real path of the process's executable file; false when it cannot be read.
    virtual bool ReadExecutablePath(uint32_t pid, std::string& path) = 0;
    // Pins the process whose executable was read as `path`. False when it has ended or its
    // executable is no longer `path` (the id was reused in between).
    virtual bool Pin(uint32_t pid, const std::string& path) = 0;
    // The path a pinned process was pinned with; false when the id is not pinned.
    virtual bool PinnedPath(uint32_t pid, std::string& path) = 0;
    // Drops the pin of a process that has ended; a live pinned process keeps its pin. False only
    // when the id stays pinned to a process that still runs.
    virtual bool Unpin(uint32_t pid) = 0;
    // Drops the pins of processes that have ended and hands out their ids and paths.
    virtual void TakeEndedPins(std::vector<std::pair<uint32_t, std::string>>& ended) = 0;
    // Drops the pin whatever the process's state (it left the software list).
    virtual void Release(uint32_t pid) = 0;
    // Kills the pinned process at once. False when the id is not pinned or the kill failed;
    // an id that is not pinned is never signalled.
    virtual bool Terminate(uint32_t pid) = 0;
};

}  // namespace hk
