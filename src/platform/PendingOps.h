#pragma once
// File operations that wait for the next system start: a list beside the program, replaced as a
// whole on every change (write to a new file, then rename), and applied by
// `hourkeep --apply-pending` before the program starts.

#include <string>
#include <vector>

namespace hk {

struct PendingOp {
    enum class Kind { Move, Delete };
    Kind kind = Kind::Move;
    std::string from;  // Move: the new file; Delete: the path to remove
    std::string to;    // Move: the file it replaces
};

struct PendingApplyResult {
    int nDone = 0;     // operations carried out
    int nSkipped = 0;  // sources (or deletion targets) that no longer exist
    int nFailed = 0;   // operations that failed and stay in the list
};

// The list of a program folder ("hourkeep.pending" in it).
std::string PendingListPath(const std::string& programDir);

// Appends operations to the list, replacing the file atomically. False when it cannot be written
// (the old list is then unchanged).
bool AddPendingOps(const std::string& listPath, const std::vector<PendingOp>& ops);

// Reads the list; a missing list reads as empty. False when it is unreadable or malformed.
bool ReadPendingOps(const std::string& listPath, std::vector<PendingOp>* pOps);

// Carries out every operation in order. A move replaces its target atomically and keeps the
// target's permission bits; a missing source is skipped. The list is removed when nothing failed,
// else it is rewritten with the failed operations. True when nothing failed.
bool ApplyPendingOps(const std::string& listPath, PendingApplyResult* pResult = nullptr);

}  // namespace hk
