/*
 * Provides two sources of process start or end events. The first is the kernel's process connector
 * over netlink; the second compares process-table snapshots as a fallback. OpenFeed creates the
 * netlink socket, binds it to the process multicast group, sends a listen request tagged with a
 * nonce, and hands the socket to a CConnectorFeed only once the kernel's acknowledgement reports
 * success. The feed unsubscribes and closes the socket when destroyed. Drain serves both the
 * acknowledgement wait and the feed's Wait. OpenPolling primes a snapshot first, so the first Wait
 * reports only changes made after opening.
 */
#include "platform/linux/CLinuxProcessEvents.h"

#include "platform/linux/CLinuxProcessPlatform.h"

#include <linux/cn_proc.h>
#include <linux/connector.h>
#include <linux/netlink.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace hk {

namespace {

using Clock = std::chrono::steady_clock;

bool ReadExe(uint32_t pid, std::string& path) { return CLinuxProcessPlatform::ReadExeLink(pid, path); }

// Clamped at 0: a deadline already passed yields 0, so poll returns at once instead of receiving a
// negative timeout, which means wait forever.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// ---- kernel process connector -------------------------------------------------------------

class CConnectorFeed : public IProcessEventSource {
public:
    CConnectorFeed(int fd, bool bDeletion) : m_fd(fd), m_bDeletion(bDeletion) {}
    // Asks the kernel to stop multicasting to this socket before closing it; the result of that
    // send is ignored.
    ~CConnectorFeed() override {
        SendControl(m_fd, PROC_CN_MCAST_IGNORE, 0);
        close(m_fd);
    }

    // Sends one datagram made of a netlink header, a connector header addressed to the process
    // connector, and the operation. It returns true only when the whole buffer went out.
    static bool SendControl(int fd, proc_cn_mcast_op op, uint32_t nonce) {
        // netlink header, connector header, then the operation; cn_msg ends in a flexible array.
        constexpr size_t kLen = NLMSG_LENGTH(sizeof(cn_msg) + sizeof(proc_cn_mcast_op));
        alignas(nlmsghdr) char buf[kLen] = {};
        auto* nl = reinterpret_cast<nlmsghdr*>(buf);
        nl->nlmsg_len = kLen;
        nl->nlmsg_type = NLMSG_DONE;
        nl->nlmsg_pid = 0;
        auto* cn = static_cast<cn_msg*>(NLMSG_DATA(nl));
        cn->id.idx = CN_IDX_PROC;
        cn->id.val = CN_VAL_PROC;
        cn->ack = nonce;  // the kernel answers with nonce + 1 (it numbers the sequence itself)
        cn->len = sizeof(proc_cn_mcast_op);
        std::memcpy(cn->data, &op, sizeof op);
        return send(fd, buf, kLen, 0) == static_cast<ssize_t>(kLen);
    }

    // Reads what is queued. Returns false on a lasting socket error.
    template <typename F>
    static bool Drain(int fd, F&& onEvent, bool& bLost) {
        // The non-blocking receive loop keeps reading until the queue is empty, so one call
        // consumes everything already queued.
        alignas(nlmsghdr) char buf[16384];
        for (;;) {
            sockaddr_nl from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n = recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
                if (errno == EINTR) continue;
                if (errno == ENOBUFS) {  // the kernel dropped events: the receive queue overflowed
                    bLost = true;
                    continue;
                }
                return false;
            }
            if (n == 0) return true;
            if (fromLen != sizeof from || from.nl_pid != 0) continue;  // only the kernel reports processes
            int len = static_cast<int>(n);
            // One datagram can hold several netlink messages; NLMSG_OK and NLMSG_NEXT walk them
            // while counting down the bytes left in len.
            for (auto* nl = reinterpret_cast<nlmsghdr*>(buf); NLMSG_OK(nl, len); nl = NLMSG_NEXT(nl, len)) {
                if (nl->nlmsg_type == NLMSG_ERROR || nl->nlmsg_type == NLMSG_NOOP) continue;
                // A message too short to carry a whole proc_event is skipped, so the memcpy below
                // never reads past it.
                if (nl->nlmsg_len < NLMSG_LENGTH(sizeof(cn_msg) + sizeof(proc_event))) continue;
                const auto* cn = static_cast<const cn_msg*>(NLMSG_DATA(nl));
                if (cn->id.idx != CN_IDX_PROC || cn->id.val != CN_VAL_PROC) continue;
                // The event follows a 20-byte header: copy it out to read it aligned.
                proc_event ev;
                std::memcpy(&ev, cn->data, sizeof ev);
                // The callback also gets the connector header, because the subscription wait
                // matches the acknowledgement through its ack field.
                onEvent(*cn, ev);
            }
        }
    }

    // An interrupted poll or a timeout returns true with nothing added. Only a failed poll or a
    // lasting socket error in Drain returns false.
    bool Wait(int timeoutMs, std::vector<ProcessEvent>& events) override {
        pollfd p{m_fd, POLLIN, 0};
        const int r = poll(&p, 1, timeoutMs);
        if (r < 0) return errno == EINTR;
        if (r == 0) return true;
        bool bLost = false;
        const bool ok = Drain(m_fd, [&](const cn_msg&, const proc_event& ev) {
            // Starts are taken from exec events, not fork events, so the path read is that of the
            // program now running. The thread group id is the process id.
            if (!m_bDeletion && ev.what == proc_event::PROC_EVENT_EXEC) {
                ProcessEvent e;
                e.kind = ProcessEvent::Start;
                e.pid = static_cast<uint32_t>(ev.event_data.exec.process_tgid);
                // The path is read after the event arrives; if the process has already ended or
                // the link is unreadable, the path stays empty.
                ReadExe(e.pid, e.path);
                events.push_back(std::move(e));
            } else if (m_bDeletion && ev.what == proc_event::PROC_EVENT_EXIT &&
                       ev.event_data.exit.process_pid == ev.event_data.exit.process_tgid) {
                // Only the end of a whole process, not of one of its threads.
                ProcessEvent e;
                e.kind = ProcessEvent::End;
                e.pid = static_cast<uint32_t>(ev.event_data.exit.process_tgid);
                events.push_back(std::move(e));
            }
        }, bLost);
        // Any number of overflows within one Wait adds a single Lost, placed after the events that
        // were read.
        if (bLost) events.push_back(ProcessEvent{ProcessEvent::Lost, 0, {}});
        return ok;
    }

private:
    int m_fd;
    bool m_bDeletion;
};

// ---- /proc polling ------------------------------------------------------------------------

class CPollingFeed : public IProcessEventSource {
public:
    CPollingFeed(bool bDeletion, int pollMs) : m_bDeletion(bDeletion), m_nPollMs(pollMs) {}

    // Records every current id so that processes already running are not reported as new. The
    // deletion source stores empty paths because End events carry none. Also sets the time of the
    // first scan.
    bool Prime() {
        std::vector<uint32_t> pids;
        if (!CLinuxProcessPlatform::ListProcIds(pids)) return false;
        for (uint32_t pid : pids) {
            std::string path;
            if (!m_bDeletion) ReadExe(pid, path);
            m_known.emplace(pid, std::move(path));
        }
        m_next = Clock::now() + std::chrono::milliseconds(m_nPollMs);
        return true;
    }

    // Scans at most once per m_nPollMs. If the next scan falls after this call's deadline, it
    // sleeps until the deadline and returns nothing. For example, with pollMs 1000 and timeoutMs
    // 200 right after a scan, each call returns empty until about five calls have passed.
    bool Wait(int timeoutMs, std::vector<ProcessEvent>& events) override {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        if (Clock::now() < m_next) {
            if (deadline < m_next) {
                std::this_thread::sleep_until(deadline);
                return true;
            }
            std::this_thread::sleep_until(m_next);
        }
        // The next scan time is set before scanning, so the time the scan takes counts toward the
        // interval.
        m_next = Clock::now() + std::chrono::milliseconds(m_nPollMs);
        std::vector<uint32_t> pids;
        if (!CLinuxProcessPlatform::ListProcIds(pids)) return false;
        std::unordered_map<uint32_t, std::string> now;
        now.reserve(pids.size());
        for (uint32_t pid : pids) {
            std::string path;
            if (!m_bDeletion) {
                // Starts: a new id, or a known id that now runs another program (fork, then exec).
                ReadExe(pid, path);
                auto it = m_known.find(pid);
                // A new id, or a known id whose path differs, counts as a start. A path that is
                // now unreadable reads as empty and so also differs from a readable one.
                if (it == m_known.end() || it->second != path) events.push_back(ProcessEvent{ProcessEvent::Start, pid, path});
            }
            now.emplace(pid, std::move(path));
        }
        if (m_bDeletion) {
            for (const auto& [pid, path] : m_known)
                if (!now.count(pid)) events.push_back(ProcessEvent{ProcessEvent::End, pid, {}});
        }
        // The new snapshot becomes the basis of the next comparison.
        m_known.swap(now);
        return true;
    }

private:
    bool m_bDeletion;
    int m_nPollMs;
    // Process id to executable path: empty in the deletion source, or when the path could not be
    // read.
    std::unordered_map<uint32_t, std::string> m_known;
    Clock::time_point m_next;
};

// Shared by every OpenFeed call in the process; it is atomic so that calls on different threads
// each take their own value.
std::atomic<uint32_t> g_seq{1};

}  // namespace

std::unique_ptr<IProcessEventSource> CLinuxProcessEvents::OpenFeed(bool bDeletion, ProcessEventsError& err) {
    err = {};
    const int fd = socket(PF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_CONNECTOR);
    if (fd < 0) {
        err = {ProcessEventsError::Open, errno};
        return nullptr;
    }
    // Bursts of process starts must not overflow the queue; the forced size needs CAP_NET_ADMIN.
    const int rcvbuf = 4 << 20;
    // The forced size is tried first. Without the privilege, the plain option is used, which the
    // kernel caps at its configured maximum. 4 << 20 is 4 MiB.
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &rcvbuf, sizeof rcvbuf) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    sockaddr_nl addr{};
    addr.nl_family = AF_NETLINK;
    // Joining the process connector's multicast group is what delivers the events.
    addr.nl_groups = CN_IDX_PROC;
    addr.nl_pid = 0;  // let the kernel choose: each watch thread has its own socket
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        err = {ProcessEventsError::Open, errno};
        close(fd);
        return nullptr;
    }
    // For pid 1000 and counter value 1: 1000 << 12 = 4096000, XOR 1 = 4096001. The mask keeps the
    // top bit clear, and the wait below expects an acknowledgement of 4096002.
    const uint32_t nonce = ((static_cast<uint32_t>(getpid()) << 12) ^ g_seq.fetch_add(1)) & 0x7fffffffu;
    if (!CConnectorFeed::SendControl(fd, PROC_CN_MCAST_LISTEN, nonce)) {
        err = {ProcessEventsError::Subscribe, errno};
        close(fd);
        return nullptr;
    }
    // The kernel confirms the subscription with an acknowledgement carrying our nonce + 1
    // (another listener's acknowledgement may arrive too). Without one, no events will come.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_nAckTimeoutMs);
    // Process events and other listeners' acknowledgements that arrive first are consumed and
    // ignored. The loop ends on the matching acknowledgement, an error or the deadline.
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // A timeout is reported as ETIMEDOUT, since poll sets no errno for it.
            err = {ProcessEventsError::Subscribe, r == 0 ? ETIMEDOUT : errno};
            break;
        }
        bool bAcked = false, bLost = false;
        int ackErr = 0;
        if (!CConnectorFeed::Drain(fd, [&](const cn_msg& cn, const proc_event& ev) {
                if (ev.what == proc_event::PROC_EVENT_NONE && cn.ack == nonce + 1) {
                    bAcked = true;
                    ackErr = static_cast<int>(ev.event_data.ack.err);
                }
            }, bLost)) {
            err = {ProcessEventsError::Subscribe, errno};
            break;
        }
        if (bAcked) {
            // On success, ownership of fd passes to the feed. A nonzero error in the
            // acknowledgement becomes the Subscribe code.
            if (ackErr == 0) return std::make_unique<CConnectorFeed>(fd, bDeletion);
            err = {ProcessEventsError::Subscribe, ackErr};
            break;
        }
    }
    // Every failure after a successful bind ends here with the socket closed.
    close(fd);
    return nullptr;
}

std::unique_ptr<IProcessEventSource> CLinuxProcessEvents::OpenPolling(bool bDeletion, int pollMs, ProcessEventsError& err) {
    err = {};
    auto feed = std::make_unique<CPollingFeed>(bDeletion, pollMs);
    if (!feed->Prime()) {
        // The code is whatever errno the failed listing in Prime left behind.
        err = {ProcessEventsError::Open, errno};
        return nullptr;
    }
    return feed;
}

}  // namespace hk
