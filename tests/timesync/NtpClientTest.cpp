// SNTP against time servers that the test runs itself on 127.0.0.1. The real clock setter is
// never used: a recording stand-in takes its place.
#include "platform/CUdpClient.h"
#include "timesync/CNtpClient.h"
#include "timesync/NtpPacket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hk {
namespace {

// The value that TransmitTimestampArithmetic and the sync tests map to kUnix2024, so a reply built
// from it has a known expected result.
constexpr uint32_t kNtp2024 = 3913056000u;  // 2024-01-01 00:00:00 UTC in NTP seconds
constexpr int64_t kUnix2024 = 1704067200;

// Builds a server reply whose transmit timestamp (seconds at bytes 40 to 43, fraction at 44 to 47,
// both big-endian as in the NTP packet layout) is set and every other field is zero. A len below
// kNtpPacketSize cuts the packet short, which is how the short-reply cases are made.
std::vector<uint8_t> Reply(uint32_t secs, uint32_t frac, uint8_t stratum = 2, size_t len = kNtpPacketSize) {
    std::vector<uint8_t> r(kNtpPacketSize, 0);
    r[0] = 0x0C;  // version 1, mode 4 (server)
    r[1] = stratum;
    for (int i = 0; i < 4; ++i) {
        r[40 + i] = static_cast<uint8_t>(secs >> (24 - 8 * i));
        r[44 + i] = static_cast<uint8_t>(frac >> (24 - 8 * i));
    }
    // Resizing after the timestamp is written means a 47-byte reply loses only the last fraction
    // byte, while a 20-byte reply loses the whole timestamp.
    r.resize(len);
    return r;
}

// A UDP time server on 127.0.0.1 that records every request and answers as told.
class LoopbackTimeServer {
public:
    // Silent records requests but never answers, to force the client's time-out. FromOtherPort
    // answers from the second socket, so the reply's source port differs from the one the client
    // sent to.
    enum class Mode { Answer, Silent, FromOtherPort };

    explicit LoopbackTimeServer(Mode mode, std::vector<uint8_t> reply = {}) : m_mode(mode), m_reply(std::move(reply)) {
        // Both sockets bind to port 0, so the system picks free ports and parallel servers never
        // collide; getsockname then reads back the port that Entry() reports.
        m_fd = Bind();
        m_other = Bind();
        sockaddr_in addr{};
        socklen_t len = sizeof(addr);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackTimeServer() {
        Stop();
        close(m_fd);
        close(m_other);
    }
    // Gives the host:port form that SplitNtpServer accepts, so the client reaches this socket and
    // not port 123.
    std::string Entry() const { return "127.0.0.1:" + std::to_string(m_port); }

    // Stops serving and returns every datagram received, including any still queued.
    std::vector<std::vector<uint8_t>> Requests() {
        // Joining the thread first means m_requests is no longer written by Serve when it is read
        // and returned. The MSG_DONTWAIT loop then adds datagrams that arrived after the last
        // poll, and it ends when the queue is empty.
        Stop();
        uint8_t buf[512];
        for (;;) {
            const ssize_t n = recv(m_fd, buf, sizeof(buf), MSG_DONTWAIT);
            if (n < 0) break;
            m_requests.emplace_back(buf, buf + n);
        }
        return m_requests;
    }

private:
    static int Bind() {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        return fd;
    }
    // Can run twice, from Requests() and then from the destructor; the joinable check makes the
    // second call a no-op.
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    void Serve() {
        while (!m_stop) {
            pollfd pfd{m_fd, POLLIN, 0};
            // The 10 ms poll limit is what lets the loop see m_stop soon after Stop sets it,
            // instead of blocking in recvfrom.
            if (poll(&pfd, 1, 10) <= 0) continue;
            uint8_t buf[512];
            sockaddr_in from{};
            socklen_t fromLen = sizeof(from);
            const ssize_t n = recvfrom(m_fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) continue;
            m_requests.emplace_back(buf, buf + n);
            if (m_mode == Mode::Silent) continue;
            // Replying to the sender's own address keeps the client's destination right; only the
            // source port changes in FromOtherPort mode.
            const int out = m_mode == Mode::FromOtherPort ? m_other : m_fd;
            sendto(out, m_reply.data(), m_reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
        }
    }

    Mode m_mode;
    std::vector<uint8_t> m_reply;
    int m_fd = -1;
    int m_other = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::vector<uint8_t>> m_requests;  // written by the thread until Stop
};

class RecordingClockSetter : public IClockSetter {
public:
    // One SetSystemTime call; ok chooses what every call reports, so a test can make the clock
    // setter fail.
    struct Call { int64_t secs; int ms; };
    std::vector<Call> calls;
    bool ok = true;
    bool SetSystemTime(int64_t unixSeconds, int milliseconds) override {
        calls.push_back({unixSeconds, milliseconds});
        return ok;
    }
};

class NtpClientTest : public ::testing::Test {
protected:
    CUdpClient udp;
    RecordingClockSetter setter;

    // The 200 ms time-out keeps the silent-server cases short. isTimeSync is captured by value and
    // returned on each query, so 0 stands for synchronisation switched off.
    CNtpClient Client(std::vector<std::string> servers, int isTimeSync = 1) {
        NtpOptions o;
        o.servers = std::move(servers);
        o.timeoutMs = 200;
        o.isTimeSync = [isTimeSync] { return isTimeSync; };
        return CNtpClient(udp, setter, std::move(o));
    }
};

TEST_F(NtpClientTest, SendsTheVersion1ClientRequestAndSetsTheServersInstant) {
    LoopbackTimeServer server(LoopbackTimeServer::Mode::Answer, Reply(kNtp2024, 0x80000000u));
    EXPECT_EQ(Client({server.Entry()}).SyncClockFromNtp(), 1);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    std::vector<uint8_t> expected(48, 0);
    // 0x0B puts leap indicator 0, version 1 and mode 3 (client) in the first byte; the other 47
    // bytes must stay zero.
    expected[0] = 0x0B;
    EXPECT_EQ(requests[0], expected);
    ASSERT_EQ(setter.calls.size(), 1u);
    EXPECT_EQ(setter.calls[0].secs, kUnix2024);
    // Fraction 0x80000000 is half of 2^32, so 0.5 s becomes 500 ms.
    EXPECT_EQ(setter.calls[0].ms, 500);
}

TEST_F(NtpClientTest, AFailedServerPassesToTheNext) {
    using Mode = LoopbackTimeServer::Mode;
    struct Case {
        const char* name;
        Mode mode;
        std::vector<uint8_t> reply;
    };
    const Case cases[] = {
        {"silence until the time-out", Mode::Silent, {}},
        {"short reply", Mode::Answer, Reply(kNtp2024 + 7, 0, 2, 47)},
        {"kiss-o'-death (stratum 0)", Mode::Answer, Reply(kNtp2024 + 7, 0, 0)},
        {"zero transmit timestamp", Mode::Answer, Reply(0, 0)},
        {"reply from another port", Mode::FromOtherPort, Reply(kNtp2024 + 7, 0)},
    };
    // Each case makes new servers and clears the calls, so counts never carry over. The good
    // server adds 60 s, so the time that was set shows which server supplied it.
    for (const Case& c : cases) {
        setter.calls.clear();
        LoopbackTimeServer bad(c.mode, c.reply);
        LoopbackTimeServer good(Mode::Answer, Reply(kNtp2024 + 60, 0));
        EXPECT_EQ(Client({bad.Entry(), good.Entry()}).SyncClockFromNtp(), 1) << c.name;
        // Exactly one request to the bad server means the client moves on after one failure
        // without retrying it.
        EXPECT_EQ(bad.Requests().size(), 1u) << c.name;
        EXPECT_EQ(good.Requests().size(), 1u) << c.name;
        ASSERT_EQ(setter.calls.size(), 1u) << c.name;
        EXPECT_EQ(setter.calls[0].secs, kUnix2024 + 60) << c.name;
    }
}

TEST_F(NtpClientTest, EveryServerFailingLeavesTheClockAlone) {
    LoopbackTimeServer silent(LoopbackTimeServer::Mode::Silent);
    LoopbackTimeServer shortReply(LoopbackTimeServer::Mode::Answer, Reply(kNtp2024, 0, 2, 20));
    // An address with only IPv6 counts as failed without any traffic.
    EXPECT_EQ(Client({silent.Entry(), shortReply.Entry(), "::1"}).SyncClockFromNtp(), 0);
    EXPECT_EQ(silent.Requests().size(), 1u);
    EXPECT_EQ(shortReply.Requests().size(), 1u);
    EXPECT_TRUE(setter.calls.empty());
}

TEST_F(NtpClientTest, SyncSwitchedOffSendsNothingAndReportsSuccess) {
    LoopbackTimeServer server(LoopbackTimeServer::Mode::Answer, Reply(kNtp2024, 0));
    // A switched-off sync still returns 1, yet the server gets no request and the setter is not
    // called.
    EXPECT_EQ(Client({server.Entry()}, 0).SyncClockFromNtp(), 1);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(setter.calls.empty());
}

TEST_F(NtpClientTest, AClockThatCannotBeSetIsNotReportedAsSynchronised) {
    LoopbackTimeServer first(LoopbackTimeServer::Mode::Answer, Reply(kNtp2024, 0));
    LoopbackTimeServer second(LoopbackTimeServer::Mode::Answer, Reply(kNtp2024, 0));
    setter.ok = false;
    // With the setter refusing, both servers are tried (two calls) and the result is 0, so a
    // failed set counts as a failed server.
    EXPECT_EQ(Client({first.Entry(), second.Entry()}).SyncClockFromNtp(), 0);
    EXPECT_EQ(setter.calls.size(), 2u);
}

TEST(NtpPacket, TransmitTimestampArithmetic) {
    struct Case {
        const char* name;
        std::vector<uint8_t> reply;
        bool ok;
        int64_t secs;
        int ms;
    };
    // 0xFFFFFFFF is just under one second and yields 999, so the milliseconds are truncated, not
    // rounded. The expectations show that seconds below kNtpEpochShift belong to era 1: NTP 0 maps
    // to 2^32 minus the shift, and kNtpEpochShift - 1 maps to 2^32 - 1. Only an all-zero timestamp
    // is refused, since (0, 1) is accepted.
    const Case cases[] = {
        {"2024 plus half a second", Reply(kNtp2024, 0x80000000u), true, kUnix2024, 500},
        {"largest fraction is 999 ms", Reply(kNtp2024, 0xFFFFFFFFu), true, kUnix2024, 999},
        {"era 1 starts 2036-02-07 06:28:16", Reply(0, 1), true, 2085978496, 0},
        {"era 1, 16 s in", Reply(16, 0), true, 2085978512, 0},
        {"last second before 2106", Reply(kNtpEpochShift - 1, 0), true, 4294967295, 0},
        {"47 bytes", Reply(kNtp2024, 0, 2, 47), false, 0, 0},
        {"stratum 0", Reply(kNtp2024, 0, 0), false, 0, 0},
        {"zero timestamp", Reply(0, 0), false, 0, 0},
    };
    for (const Case& c : cases) {
        NtpTime t;
        EXPECT_EQ(ParseNtpReply(c.reply.data(), c.reply.size(), t), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(t.unixSeconds, c.secs) << c.name;
        EXPECT_EQ(t.milliseconds, c.ms) << c.name;
    }
}

TEST(NtpPacket, ServerEntries) {
    struct Case { const char* entry; bool ok; const char* host; uint16_t port; };
    // Without a port the entry gets 123. A bare "::1" counts as a host and not as host:port, while
    // a bracketed host takes an optional port. Ports outside 1 to 65535, non-digit ports, an empty
    // host and unbalanced brackets are refused.
    const Case cases[] = {
        {"pool.ntp.org", true, "pool.ntp.org", 123},      {"127.0.0.1:1234", true, "127.0.0.1", 1234},
        {"::1", true, "::1", 123},                        {"[::1]:5000", true, "::1", 5000},
        {"[fe80::1]", true, "fe80::1", 123},              {"host:0", false, "", 0},
        {"host:65536", false, "", 0},                     {"host:12a", false, "", 0},
        {":123", false, "", 0},                           {"", false, "", 0},
        {"[::1", false, "", 0},                           {"[::1]x", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(SplitNtpServer(c.entry, host, port), c.ok) << c.entry;
        if (!c.ok) continue;
        EXPECT_EQ(host, c.host) << c.entry;
        EXPECT_EQ(port, c.port) << c.entry;
    }
}

}  // namespace
}  // namespace hk
