#pragma once
// One UDP request and its reply, as the time synchronisation needs it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace hk {

class IUdpClient {
public:
    virtual ~IUdpClient() = default;
    // Resolves host (any family), takes the IPv4 address that comes last in the result, sends the
    // request to it on port and waits up to timeoutMs for a datagram from exactly that address and
    // port. Returns the number of bytes stored in reply (at most replyCap; a longer datagram is cut),
    // or -1 when there is no IPv4 address, a send or receive fails, or nothing arrives in time.
    virtual int Exchange(const std::string& host, uint16_t port, const uint8_t* request, size_t requestLen,
                         uint8_t* reply, size_t replyCap, int timeoutMs) = 0;
};

}  // namespace hk
