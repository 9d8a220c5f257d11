#pragma once
// How the process watch reaches the software controller: after a listed program started (or any
// process ended) the controller's page arms its re-tick timer (timer 3) for kProcessRetickMs,
// restarting it when already armed, and ticks when it fires. Called from the watch threads.

namespace hk {

constexpr int kProcessRetickMs = 2000;

class IProcessEventSink {
public:
    virtual ~IProcessEventSink() = default;
    virtual void OnProcessEvent() = 0;
};

}  // namespace hk
