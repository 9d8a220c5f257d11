/*
 * Keeps one running copy per name and session by holding an exclusive, non-blocking flock on a
 * lock file in a folder that only the current user can write. The constructor builds the file
 * path, Acquire creates the folder and takes the lock, and the destructor releases it by closing
 * the descriptor.
 */
#include "platform/CSingleInstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hk {

namespace {

// The lock text may hold blanks and braces; a file name keeps letters, digits and ".-_" only.
std::string FileNameOf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '.' || c == '-' || c == '_';
        // Each other byte becomes '_', so "app {x}" gives "app__x_.lock".
        out += keep ? c : '_';
    }
    return out + ".lock";
}

// A folder that another user could write into would let that user hold the lock first.
bool IsPrivateFolder(const std::string& dir) {
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

CSingleInstanceLock::CSingleInstanceLock(std::string name, std::string session, std::string dir)
    : m_dir(dir.empty() ? DefaultDir() : std::move(dir)),
      m_path(m_dir + "/" + FileNameOf(name + " " + session)) {}

CSingleInstanceLock::~CSingleInstanceLock() {
    if (m_fd >= 0) close(m_fd);
}

CSingleInstanceLock::Result CSingleInstanceLock::Acquire() {
    if (m_fd >= 0) return Result::Acquired;
    if (mkdir(m_dir.c_str(), 0700) != 0 && errno != EEXIST) return Result::Failed;
    if (!IsPrivateFolder(m_dir)) return Result::Failed;

    // O_NOFOLLOW refuses a lock file that is a symbolic link, and O_CLOEXEC keeps the descriptor
    // out of programs started later.
    const int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        // EWOULDBLOCK means another holder has the lock, which is reported apart from other
        // failures.
        return err == EWOULDBLOCK ? Result::AlreadyRunning : Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

std::string CSingleInstanceLock::CurrentSession() {
    const char* sid = std::getenv("XDG_SESSION_ID");
    if (sid && *sid) return std::string("session ") + sid;
    return "uid " + std::to_string(getuid());
}

std::string CSingleInstanceLock::DefaultDir() {
    // Root uses a fixed folder under /run; other users use their runtime folder, or else a
    // uid-named folder under /tmp.
    if (geteuid() == 0) return "/run/hourkeep";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/hourkeep";
    return "/tmp/hourkeep-" + std::to_string(geteuid());
}

}  // namespace hk
