#pragma once
// SNTP clock sync: asks the configured time servers in order, one request each, and sets the
// system clock from the first usable answer.

#include "platform/IClockSetter.h"
#include "platform/IUdpClient.h"
#include "timesync/ITimeSync.h"

#include <functional>
#include <string>
#include <vector>

namespace hk {

struct NtpOptions {
    std::vector<std::string> servers;      // "host" or "host:port", tried in this order
    int timeoutMs = 5000;                  // reply wait per server
    std::function<int()> isTimeSync;       // the IsTimeSync setting, read at every call; on when empty
};

class CNtpClient : public ITimeSync {
public:
    CNtpClient(IUdpClient& udp, IClockSetter& setter, NtpOptions options);

    // 1 at once, without traffic, while IsTimeSync is 0; 1 when a server answered and the clock
    // was set; 0 when every server failed.
    int SyncClockFromNtp() override;

    // 1 after the system clock was set from this server; 0 on any failure: a bad entry, no IPv4
    // address, a send or receive failure, silence, a short or unusable reply, or a refused set.
    int QueryNtpServer(const std::string& server);

private:
    IUdpClient& m_udp;
    IClockSetter& m_setter;
    NtpOptions m_options;
};

}  // namespace hk
