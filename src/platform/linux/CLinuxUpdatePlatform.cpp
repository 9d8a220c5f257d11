#include "platform/CLinuxUpdatePlatform.h"

#include "platform/PendingOps.h"

#include <cerrno>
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
    PendingOp op;
    op.kind = PendingOp::Kind::Move;
    op.from = from;
    op.to = to;
    return AddPendingOps(m_paths.pendingList, {op});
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
