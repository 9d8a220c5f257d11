#include "timesync/CNtpClient.h"

#include "timesync/NtpPacket.h"

namespace hk {

CNtpClient::CNtpClient(IUdpClient& udp, IClockSetter& setter, NtpOptions options)
    : m_udp(udp), m_setter(setter), m_options(std::move(options)) {}

int CNtpClient::SyncClockFromNtp() {
    if (m_options.isTimeSync && m_options.isTimeSync() == 0) return 1;
    for (const std::string& server : m_options.servers) {
        if (QueryNtpServer(server) == 1) return 1;
    }
    return 0;
}

int CNtpClient::QueryNtpServer(const std::string& server) {
    std::string host;
    uint16_t port = kNtpPort;
    if (!SplitNtpServer(server, host, port)) return 0;

    uint8_t request[kNtpPacketSize];
    BuildNtpRequest(request);
    uint8_t reply[kNtpPacketSize] = {};
    const int got = m_udp.Exchange(host, port, request, sizeof(request), reply, sizeof(reply), m_options.timeoutMs);
    if (got < 0) return 0;

    NtpTime time;
    if (!ParseNtpReply(reply, static_cast<size_t>(got), time)) return 0;
    // A clock that could not be set is not a synchronised clock: the caller would otherwise take
    // the unchanged (possibly moved) system time as right.
    return m_setter.SetSystemTime(time.unixSeconds, time.milliseconds) ? 1 : 0;
}

}  // namespace hk
