#include "update/CTestHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hk::test {

namespace {

// Casts to unsigned char before tolower, because passing a negative char value is undefined;
// header names and the Connection value are compared after this folding.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Loops because send may write only part of the buffer. MSG_NOSIGNAL makes a write to a peer that
// has already closed fail with an error instead of raising SIGPIPE in the test process. An EINTR
// is retried, and a zero-byte write counts as failure so the loop cannot spin.
bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Any status not listed gets the generic phrase, so a 302 goes out as "HTTP/1.1 302 Status".
const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 206: return "Partial Content";
        case 404: return "Not Found";
        case 416: return "Range Not Satisfiable";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

}  // namespace

CTestHttpServer::CTestHttpServer() = default;

CTestHttpServer::~CTestHttpServer() { Stop(); }

// Binding port 0 lets the kernel choose a free port, and getsockname then reads back the chosen
// number for Port and BaseUrl. The accept thread starts only after m_port is set.
bool CTestHttpServer::Start() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) return false;
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 64) != 0)
        return false;
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

// Order matters here. The accept thread is joined first, so no new connection thread can be added
// after the swap below. shutdown on each open connection makes a recv blocked in Serve return 0.
// The threads are joined outside the lock, because each Serve takes m_mutex on its way out and
// joining under the lock would deadlock.
void CTestHttpServer::Stop() {
    m_bStop = true;
    if (m_acceptThread.joinable()) m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_connFds) ::shutdown(fd, SHUT_RDWR);
        threads.swap(m_connThreads);
    }
    for (auto& t : threads) t.join();
    if (m_listenFd >= 0) ::close(m_listenFd);
    m_listenFd = -1;
}

// Replacing a route also zeroes that path's cut and error counters, so setting it again restarts
// its fault script from the first request.
void CTestHttpServer::SetRoute(const std::string& path, TestRoute route) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = std::move(route);
    m_cutsDone[path] = 0;
    m_errorsDone[path] = 0;
}

// Returns a copy, so callers can iterate it while connection threads keep appending.
std::vector<TestRequest> CTestHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

long long CTestHttpServer::BytesSent(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_bytesSent.find(path);
    return it == m_bytesSent.end() ? 0 : it->second;
}

// Matches the path only, because the query was split off during parsing.
int CTestHttpServer::RequestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(),
                                          [&](const TestRequest& r) { return r.path == path; }));
}

void CTestHttpServer::AcceptLoop() {
    while (!m_bStop) {
        pollfd pfd{m_listenFd, POLLIN, 0};
        // The 50 ms poll timeout bounds how long Stop waits before this loop sees m_bStop.
        if (::poll(&pfd, 1, 50) <= 0) continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connFds.push_back(fd);
        // fd is registered and its thread started under the same lock, so Stop either sees both or
        // neither.
        m_connThreads.emplace_back([this, fd] { Serve(fd); });
    }
}

// Handles one keep-alive connection. buf can hold bytes beyond the current head, and those are
// kept for the next request. The loop ends when the peer closes, a recv fails, Answer returns
// false, or the client asks for Connection: close.
void CTestHttpServer::Serve(int fd) {
    std::string buf;
    char chunk[4096];
    for (;;) {
        size_t end;
        while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            // Reached on peer close or error, and also on the shutdown that Stop issues.
            if (n <= 0) goto done;
            buf.append(chunk, static_cast<size_t>(n));
        }
        {
            const std::string head = buf.substr(0, end);
            // Drops the head and its blank line (4 bytes) and keeps any following request already
            // received.
            buf.erase(0, end + 4);
            TestRequest req;
            const auto sp1 = head.find(' ');
            const auto sp2 = head.find(' ', sp1 + 1);
            std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
            const auto q = target.find('?');
            req.path = target.substr(0, q);
            if (q != std::string::npos) req.query = target.substr(q + 1);
            bool bClose = false;
            // Header lines start after the request line's CRLF. Each pass takes the text up to the
            // next CRLF, or to the end of head for the last line.
            size_t pos = head.find("\r\n");
            while (pos != std::string::npos) {
                const size_t next = head.find("\r\n", pos + 2);
                const std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
                const auto colon = line.find(':');
                if (colon != std::string::npos) {
                    const std::string name = Lower(line.substr(0, colon));
                    std::string value = line.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    // atoll stops at the '-', so "bytes=524288-" gives rangeStart 524288.
                    // Open-ended ranges are the only form read; an end bound is ignored.
                    if (name == "range" && value.rfind("bytes=", 0) == 0) req.rangeStart = std::atoll(value.c_str() + 6);
                    if (name == "user-agent") req.userAgent = value;
                    if (name == "connection" && Lower(value) == "close") bClose = true;
                }
                pos = next;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The request is logged before it is answered, so tests see it even when the
                // answer is cut or fails.
                m_requests.push_back(req);
            }
            if (!Answer(fd, req) || bClose) break;
        }
    }
done:
    ::shutdown(fd, SHUT_WR);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connFds.erase(std::remove(m_connFds.begin(), m_connFds.end(), fd), m_connFds.end());
    ::close(fd);
}

// Returns whether the connection may stay open. The route is copied under the lock and sent
// without it, so slow sends do not block other connections or the test thread.
bool CTestHttpServer::Answer(int fd, const TestRequest& req) {
    TestRoute route;
    bool bFound;
    bool bCut = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_routes.find(req.path);
        bFound = it != m_routes.end();
        if (bFound) {
            route = it->second;
            int& errors = m_errorsDone[req.path];
            // While errorTimes remain, the answer becomes an error page with cutAt -1, so error
            // answers are never cut and do not use up cuts.
            if (errors < route.errorTimes) {
                ++errors;
                route.status = route.errorStatus;
                route.body = "<html>error page</html>";
                route.contentType = "text/html";
                route.cutAt = -1;
            }
            int& cuts = m_cutsDone[req.path];
            // A cut applies only if cutAt lies strictly between the start offset and the body end.
            // Example: a 1048576-byte body with cutAt 524288 and cutTimes 1. The first request has
            // no Range, so start is 0 and the answer is cut. The resumed request has rangeStart
            // 524288, and since the one cut is already used it gets the rest.
            if (route.cutAt >= 0 && (route.cutTimes < 0 || cuts < route.cutTimes)) {
                const long long start = req.rangeStart > 0 && route.honourRange ? req.rangeStart : 0;
                if (start < route.cutAt && route.cutAt < static_cast<long long>(route.body.size())) {
                    bCut = true;
                    ++cuts;
                }
            }
        }
    }
    if (!bFound) {
        route.status = 404;
        route.body = "not found";
        route.contentType = "text/plain";
    }
    // Waits in 10 ms steps so a Stop cuts the delay short.
    for (int waited = 0; waited < route.delayMs && !m_bStop; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const long long size = static_cast<long long>(route.body.size());
    long long start = 0;
    int status = route.status;
    std::string extra;
    // Only 200 routes honour Range. Any rangeStart of 0 or more turns the answer into 206,
    // including bytes=0-. Error statuses always carry their whole page.
    if (status == 200 && route.honourRange && req.rangeStart >= 0) {
        // A start at or past the end of a non-empty body gets 416 with an empty body. The
        // connection stays open.
        if (req.rangeStart >= size && size > 0) {
            const std::string head = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                                     std::to_string(size) + "\r\nContent-Length: 0\r\n\r\n";
            return SendAll(fd, head.data(), head.size());
        }
        start = req.rangeStart;
        status = 206;
        extra = "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(size - 1) + "/" +
                std::to_string(size) + "\r\n";
    }
    const std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nContent-Type: " +
                             route.contentType + "\r\nContent-Length: " + std::to_string(size - start) + "\r\n" +
                             extra + "\r\n";
    if (!SendAll(fd, head.data(), head.size())) return false;
    // Content-Length always announces the full remainder, but a cut stops sending at cutAt, so the
    // client sees a short body.
    const long long end = bCut ? route.cutAt : size;
    long long off = start;
    while (off < end && !m_bStop) {
        const long long n = std::min<long long>(static_cast<long long>(route.chunkBytes), end - off);
        const bool ok = SendAll(fd, route.body.data() + off, static_cast<size_t>(n));
        if (ok) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The tally grows only after a chunk was fully handed to the socket, so BytesSent
            // counts body bytes the client could have received.
            m_bytesSent[req.path] += n;
        }
        if (!ok) return false;
        off += n;
        // Each pause is split into slices of at most 5 ms so Stop is noticed. With chunkDelayMs 1,
        // each pass sleeps once for 1 ms.
        for (int waited = 0; waited < route.chunkDelayMs && !m_bStop; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5, route.chunkDelayMs)));
    }
    return off == size;  // a cut (or a stop) closes the connection
}

// Binds port 0 to learn a free loopback port, then closes the socket without listening.
// Connections to that port are then refused unless another socket takes the port in the meantime.
int ClosedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace hk::test
