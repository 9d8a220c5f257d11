#pragma once
// Process start and end notifications for the software list's watch threads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hk {

struct ProcessEvent {
    enum Kind { Start, End, Lost };  // Lost: the system dropped events; a full scan catches up
    Kind kind = Start;
    uint32_t pid = 0;
    std::string path;  // Start only: the executable's real path; empty when it could not be read
};

class IProcessEventSource {
public:
    virtual ~IProcessEventSource() = default;
    // Waits up to timeoutMs for events and appends them (only starts, or only ends and losses,
    // as the source was opened for). False when the source has failed for good.
    virtual bool Wait(int timeoutMs, std::vector<ProcessEvent>& events) = 0;
};

// Why the kernel's event feed could not be opened.
struct ProcessEventsError {
    enum Step { None, Open, Subscribe };  // Open: socket or bind; Subscribe: the listen request
    Step step = None;
    int code = 0;  // errno
};

class IProcessEvents {
public:
    virtual ~IProcessEvents() = default;
    // The kernel's event feed for starts (bDeletion false) or ends (true); null with err set when
    // it is refused.
    virtual std::unique_ptr<IProcessEventSource> OpenFeed(bool bDeletion, ProcessEventsError& err) = 0;
    // The fallback that compares the process table every pollMs; null with errno in err.code when
    // the process table cannot be read.
    virtual std::unique_ptr<IProcessEventSource> OpenPolling(bool bDeletion, int pollMs, ProcessEventsError& err) = 0;
};

}  // namespace hk
