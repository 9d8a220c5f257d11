#pragma once
// UDP over the BSD socket interface: getaddrinfo, a connected datagram socket, poll for the reply.

#include "platform/IUdpClient.h"

namespace hk {

class CUdpClient : public IUdpClient {
public:
    int Exchange(const std::string& host, uint16_t port, const uint8_t* request, size_t requestLen,
                 uint8_t* reply, size_t replyCap, int timeoutMs) override;
};

}  // namespace hk
