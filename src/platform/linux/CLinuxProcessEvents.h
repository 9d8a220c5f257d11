#pragma once
// Process start and end events on Linux: the kernel's process connector (a netlink multicast
// feed of exec and exit events, which needs CAP_NET_ADMIN in the initial namespaces), and a
// polling fallback that compares /proc with its previous reading.

#include "platform/IProcessEvents.h"

namespace hk {

class CLinuxProcessEvents : public IProcessEvents {
public:
    // ackTimeoutMs: how long to wait for the kernel to confirm the subscription. A process in a
    // nested user or pid namespace gets no confirmation and no events at all.
    explicit CLinuxProcessEvents(int ackTimeoutMs = 1000) : m_nAckTimeoutMs(ackTimeoutMs) {}
    std::unique_ptr<IProcessEventSource> OpenFeed(bool bDeletion, ProcessEventsError& err) override;
    std::unique_ptr<IProcessEventSource> OpenPolling(bool bDeletion, int pollMs, ProcessEventsError& err) override;

private:
    int m_nAckTimeoutMs;
};

}  // namespace hk
