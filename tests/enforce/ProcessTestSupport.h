#pragma once
// Real child processes for the process watch tests: copies of a small program in a temporary
// folder tree, started and ended by the test itself (through its own process descriptors).

#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hk::test {

// A temporary folder that removes itself, and can hold copies of programs.
class CProgramDir : public CTempDir {
public:
    // Copies `source` to Path()/relative (creating folders), executable.
    std::string CopyProgram(const std::string& source, const std::string& relative) const;
};

// Children this test started; ends and reaps whatever still runs when destroyed.
class CChildren {
public:
    ~CChildren();
    // Starts `program` with `args`; returns its pid, 0 on failure.
    uint32_t Spawn(const std::string& program, const std::vector<std::string>& args);
    bool IsAlive(uint32_t pid) const;       // not ended (a zombie counts as ended)
    // Waits up to timeoutMs for the child to end; true when it ended by `signal` (0: any way).
    bool WaitEnded(uint32_t pid, int timeoutMs, int signal = 0);
    void Kill(uint32_t pid);  // through our own descriptor

private:
    struct Child {
        uint32_t pid;
        int pidfd;
        bool reaped;
        int status;
    };
    Child* Find(uint32_t pid);
    const Child* Find(uint32_t pid) const;
    std::vector<Child> m_children;
};

// Polls `pred` every 5 ms until it holds or timeoutMs passed.
template <typename F>
bool WaitFor(F&& pred, int timeoutMs);

}  // namespace hk::test

#include <chrono>
#include <thread>

template <typename F>
bool hk::test::WaitFor(F&& pred, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
