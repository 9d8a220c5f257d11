#include "platform/CSingleInstanceLock.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace hk {

CSingleInstanceLock::CSingleInstanceLock(std::string name, std::string session)
    : m_name(std::move(name) + " " + std::move(session)) {}

CSingleInstanceLock::~CSingleInstanceLock() {
    if (m_fd >= 0) close(m_fd);
}

CSingleInstanceLock::Result CSingleInstanceLock::Acquire() {
    if (m_fd >= 0) return Result::Acquired;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Abstract namespace: leading zero byte, no file, gone with the last descriptor.
    const size_t maxName = sizeof(addr.sun_path) - 1;
    const size_t len = m_name.size() < maxName ? m_name.size() : maxName;
    std::memcpy(addr.sun_path + 1, m_name.data(), len);
    const socklen_t addrLen = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Result::Failed;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), addrLen) != 0) {
        const int err = errno;
        close(fd);
        return err == EADDRINUSE ? Result::AlreadyRunning : Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

std::string CSingleInstanceLock::CurrentSession() {
    const char* sid = std::getenv("XDG_SESSION_ID");
    if (sid && *sid) return std::string("session ") + sid;
    return "uid " + std::to_string(getuid());
}

}  // namespace hk
