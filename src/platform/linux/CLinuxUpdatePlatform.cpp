#include "platform/CLinuxUpdatePlatform.h"

#include "platform/PendingOps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hk {

namespace {

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// A staging folder must be ours alone: a real folder (no link), owned by us, closed to others.
// Otherwise another account could swap a checked download before it is moved into place.
bool IsPrivateDir(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

CLinuxUpdatePlatform::CLinuxUpdatePlatform(LinuxUpdatePaths paths) : m_paths(std::move(paths)) {}

std::string CLinuxUpdatePlatform::TempDir() {
    const std::string root = WithSlash(m_paths.tempRoot);
    const std::string fixed = root + "hourkeep-update-" + std::to_string(::geteuid());
    if ((::mkdir(fixed.c_str(), 0700) == 0 || errno == EEXIST) && IsPrivateDir(fixed)) return fixed + "/";
    // The fixed name is taken by someone else: use a fresh unique folder instead.
    std::string unique = fixed + "-XXXXXX";
    if (::mkdtemp(unique.data())) return unique + "/";
    return {};
}

std::string CLinuxUpdatePlatform::SystemDir() { return WithSlash(m_paths.systemDir); }

std::string CLinuxUpdatePlatform::ProgramDir() { return WithSlash(m_paths.programDir); }

bool CLinuxUpdatePlatform::CreateDirPath(const std::string& path) {
    if (path.empty()) return false;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string level = path.substr(0, pos);
        if (level.empty() || level.back() == '/') continue;
        if (::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CLinuxUpdatePlatform::ScheduleMoveAtBoot(const std::string& from, const std::string& to) {
    // The checked file is set aside under a fresh name at once. Left at `from`, a later run before
    // the restart (which downloads to the same path, and may fail its check or be stopped halfway)
    // would change what the start installs.
    std::string held = from + ".pending-XXXXXX";
    const int fd = ::mkstemp(held.data());
    std::string source = from;
    if (fd >= 0) {
        ::close(fd);
        if (::rename(from.c_str(), held.c_str()) == 0)
            source = held;
        else
            ::unlink(held.c_str());
    }
    PendingOp op;
    op.kind = PendingOp::Kind::Move;
    op.from = source;
    op.to = to;
    if (AddPendingOps(m_paths.pendingList, {op})) return true;
    if (source != from) ::rename(source.c_str(), from.c_str());  // not scheduled: leave it as it was
    return false;
}

bool CLinuxUpdatePlatform::StartInstaller(const std::string& path) {
    if (::chmod(path.c_str(), 0700) != 0) return false;
    // Started through an intermediate child that exits at once, so the installer is not our child
    // and needs no waiting for.
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            const int devnull = ::open("/dev/null", O_RDONLY);
            if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
            char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
            ::execv(path.c_str(), argv);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace hk
