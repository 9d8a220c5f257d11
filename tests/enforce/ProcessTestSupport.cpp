/*
 * Supports process tests with programs copied into a temporary folder and children started and
 * watched through pidfds. Spawn starts a program with posix_spawn and opens a pidfd for it.
 * IsAlive, WaitEnded and Kill then act through that descriptor rather than through the bare pid.
 * WaitEnded reaps a child once and keeps its status for later calls. The destructor kills and
 * reaps any child that was never reaped, and closes every descriptor.
 */
#include "ProcessTestSupport.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn, so children inherit the test's environment.
extern char** environ;

namespace hk::test {

std::string CProgramDir::CopyProgram(const std::string& source, const std::string& relative) const {
    const std::filesystem::path target = std::filesystem::path(Path()) / relative;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    // Sets the permissions outright: read, write and execute for the owner, execute only for group
    // and others.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_exec);
    return target.string();
}

CChildren::~CChildren() {
    for (Child& c : m_children) {
        if (!c.reaped) {
            // The SIGKILL is followed by a blocking waitpid, so no child is left as a zombie.
            syscall(SYS_pidfd_send_signal, c.pidfd, SIGKILL, nullptr, 0);
            waitpid(static_cast<pid_t>(c.pid), nullptr, 0);
        }
        close(c.pidfd);
    }
}

uint32_t CChildren::Spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // argv[0] is the program path; on failure nothing is recorded and 0 is returned.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
    // The child cannot be reaped before the waitpid calls here, so its pid still names it when the
    // pidfd is opened.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    m_children.push_back(Child{static_cast<uint32_t>(pid), fd, false, 0});
    return static_cast<uint32_t>(pid);
}

CChildren::Child* CChildren::Find(uint32_t pid) {
    for (Child& c : m_children)
        if (c.pid == pid) return &c;
    return nullptr;
}

// The const overload reuses the non-const search through const_cast instead of repeating it.
const CChildren::Child* CChildren::Find(uint32_t pid) const { return const_cast<CChildren*>(this)->Find(pid); }

bool CChildren::IsAlive(uint32_t pid) const {
    const Child* c = Find(pid);
    if (!c || c->reaped) return false;
    pollfd p{c->pidfd, POLLIN, 0};
    // A pidfd turns readable once its process ends, so a zero-timeout poll reporting nothing ready
    // means the child still runs; a zombie counts as ended.
    return poll(&p, 1, 0) == 0;
}

bool CChildren::WaitEnded(uint32_t pid, int timeoutMs, int signal) {
    Child* c = Find(pid);
    if (!c) return false;
    if (!c->reaped) {
        pollfd p{c->pidfd, POLLIN, 0};
        // On a timeout (0) or an error (-1), false is returned and the child is left unreaped.
        if (poll(&p, 1, timeoutMs) != 1) return false;
        if (waitpid(static_cast<pid_t>(pid), &c->status, 0) != static_cast<pid_t>(pid)) return false;
        // Marking the child reaped keeps the status for later calls and stops the destructor from
        // killing and waiting on it again.
        c->reaped = true;
    }
    // With signal 0 any ending counts; for example, WaitEnded(pid, 5000, SIGKILL) is true only
    // when the stored status says SIGKILL ended the child.
    return signal == 0 || (WIFSIGNALED(c->status) && WTERMSIG(c->status) == signal);
}

void CChildren::Kill(uint32_t pid) {
    // Kill does not wait; WaitEnded must follow to reap the child and read how it ended.
    if (Child* c = Find(pid); c && !c->reaped) syscall(SYS_pidfd_send_signal, c->pidfd, SIGKILL, nullptr, 0);
}

}  // namespace hk::test
