/*
 * Sends one UDP datagram to a named host and waits, up to a timeout, for one reply. Exchange
 * resolves an IPv4 address and opens a socket that CSocket closes on every return path. It then
 * connects, sends the whole request, and polls until the deadline, returning the reply length or
 * -1.
 */
#include "platform/CUdpClient.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hk {

namespace {

// The IPv4 address that comes last in the resolver's answer; false when there is none.
bool ResolveLastIpv4(const std::string& host, sockaddr_in& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    bool found = false;
    for (addrinfo* a = list; a; a = a->ai_next) {
        // Each later IPv4 entry overwrites the earlier one, so the last one wins; entries of other
        // families are skipped.
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            std::memcpy(&out, a->ai_addr, sizeof(sockaddr_in));
            found = true;
        }
    }
    freeaddrinfo(list);
    return found;
}

class CSocket {
public:
    explicit CSocket(int fd) : m_fd(fd) {}
    ~CSocket() { if (m_fd >= 0) close(m_fd); }
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;
    int fd() const { return m_fd; }
private:
    int m_fd;
};

}  // namespace

int CUdpClient::Exchange(const std::string& host, uint16_t port, const uint8_t* request, size_t requestLen,
                         uint8_t* reply, size_t replyCap, int timeoutMs) {
    sockaddr_in addr{};
    if (!ResolveLastIpv4(host, addr)) return -1;
    addr.sin_port = htons(port);

    CSocket sock(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (sock.fd() < 0) return -1;
    // A connected datagram socket takes replies from that address and port only.
    if (connect(sock.fd(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) return -1;
    ssize_t sent;
    do {
        sent = send(sock.fd(), request, requestLen, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // A partial send counts as a failure.
    if (sent != static_cast<ssize_t>(requestLen)) return -1;

    using Clock = std::chrono::steady_clock;
    // A negative timeout counts as zero, so the loop returns -1 at once.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        // Recomputed each round so that an interrupted poll does not stretch the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return -1;
        pollfd pfd{sock.fd(), POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        const ssize_t got = recv(sock.fd(), reply, replyCap, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // recv takes one datagram. Bytes beyond replyCap are lost, so the result is at most
        // replyCap.
        return got < 0 ? -1 : static_cast<int>(got);
    }
}

}  // namespace hk
