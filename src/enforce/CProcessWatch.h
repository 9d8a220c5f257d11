#pragma once
// The software controller's two watch threads: one attaches programs as they start, the other
// detaches processes as they end, each arming the controller's re-tick. They use the kernel's
// process events and fall back to comparing the process table every second when those are
// refused; the refusal leaves one diagnostic line on standard output.

#include "enforce/IProcessEventSink.h"
#include "enforce/IProcessRegistry.h"
#include "platform/IProcessEvents.h"
#include "platform/IProcessTable.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace hk {

struct ProcessWatchOptions {
    int nWaitMs = 2000;  // longest wait for one event, so the end of the page is noticed in time
    int nPollMs = 1000;  // period of the fallback
    // Receives the diagnostic lines (without line end); standard output when empty.
    std::function<void(const std::string&)> diagnostic;
};

class CProcessWatch {
public:
    CProcessWatch(IProcessRegistry& registry, IProcessTable& table, IProcessEvents& events, IProcessEventSink& sink,
                  ProcessWatchOptions options = {});
    ~CProcessWatch();  // Stop()
    CProcessWatch(const CProcessWatch&) = delete;
    CProcessWatch& operator=(const CProcessWatch&) = delete;

    // Starts both threads (the page's initialisation).
    void Start();
    // Sets m_bDestroyed and waits, checking every 100 ms, until both threads have ended.
    void Stop();

    enum class Mode { Ended, Starting, Events, Polling };
    Mode WatchMode(bool bDeletion) const { return (bDeletion ? m_nDeleteMode : m_nCreateMode).load(); }

    // Body of a watch thread: bDeletion false for starts, true for ends.
    void WatchProcesses(bool bDeletion);

private:
    void Diagnostic(const std::string& line);

    IProcessRegistry& m_registry;
    IProcessTable& m_table;
    IProcessEvents& m_events;
    IProcessEventSink& m_sink;
    ProcessWatchOptions m_opt;

    std::atomic<bool> m_bDestroyed{false};
    // True while the thread runs (the page's thread fields, null once a thread has ended).
    std::atomic<bool> m_pCreateWatch{false};
    std::atomic<bool> m_pDeleteWatch{false};
    std::atomic<Mode> m_nCreateMode{Mode::Ended};
    std::atomic<Mode> m_nDeleteMode{Mode::Ended};
    std::thread m_createThread;
    std::thread m_deleteThread;
};

}  // namespace hk
