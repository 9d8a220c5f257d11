// Folder keys, process pins and pid-safe termination of the Linux process platform.

#include "ProcessTestSupport.h"
#include "platform/linux/CLinuxProcessEvents.h"
#include "platform/linux/CLinuxProcessPlatform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/syscall.h>
#include <linux/capability.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hk {
namespace {

using test::CChildren;
using test::CProgramDir;

std::string Real(const std::string& p) {
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? buf : "";
}

TEST(LinuxProcessPlatform, FolderKeys) {
    CProgramDir tmp;
    const std::string t = tmp.Path();
    tmp.CopyProgram("/bin/sleep", "app/sleeper");
    tmp.CopyProgram("/bin/sleep", "app/bin/sleeper");
    std::filesystem::create_directory_symlink(t + "/app", t + "/link");
    std::filesystem::create_symlink(t + "/app/bin/sleeper", t + "/app/run");
    CLinuxProcessPlatform platform;

    struct Case {
        std::string path, key;
    } cases[] = {
        {t + "/app/sleeper", t + "/app/"},
        {t + "/app/bin/sleeper", t + "/app/bin/"},          // a bin subfolder is a folder of its own
        {t + "/link/sleeper", t + "/app/"},                 // symbolic links resolve to one key
        {t + "/app/../app/bin/./sleeper", t + "/app/bin/"},
        {t + "/app/run", t + "/app/bin/"},                  // a linked program belongs where its file is
        {t + "/app/", t + "/app/"},                         // a folder normalises to itself
        {t + "/app/gone-program", t + "/app/"},             // only the folder has to exist
        {t + "/missing/sleeper", ""},                       // unresolvable: no key
        {"", ""},
        {"/usr/bin/env", Real("/usr/bin/env")},             // shared binary folder: the file is the key
        {"/bin/sh", Real("/bin/sh")},                       // ... through links, both of folder and file
        {"/usr/bin/no-such-program-hk", ""},
        {"/usr/bin/", ""},                                  // a shared folder is no program's folder
    };
    for (const Case& c : cases) EXPECT_EQ(platform.FolderKeyOf(c.path), c.key) << c.path;
}

TEST(LinuxProcessPlatform, PinsKeepIdentityAndOnlyPinnedProcessesAreKilled) {
    CProgramDir tmp;
    const std::string prog = tmp.CopyProgram("/bin/sleep", "app/sleeper");
    CChildren kids;
    CLinuxProcessPlatform platform;
    const uint32_t a = kids.Spawn(prog, {"30"});
    const uint32_t b = kids.Spawn(prog, {"30"});
    ASSERT_TRUE(a && b);
    std::string path;
    ASSERT_TRUE(test::WaitFor([&] { return platform.ReadExecutablePath(a, path) && path == prog; }, 2000));

    // Without a pin a process is neither running for the list nor ever signalled.
    EXPECT_FALSE(platform.IsRunning(a));
    EXPECT_FALSE(platform.Terminate(a));
    EXPECT_TRUE(kids.IsAlive(a));

    // A pin needs the path the process really runs.
    EXPECT_FALSE(platform.Pin(a, "/usr/bin/other"));
    ASSERT_TRUE(platform.Pin(a, prog));
    ASSERT_TRUE(platform.Pin(b, prog));
    EXPECT_TRUE(platform.IsRunning(a));
    EXPECT_TRUE(platform.PinnedPath(a, path));
    EXPECT_EQ(path, prog);

    // Unpin keeps a live pin; a process that ended (still an unreaped zombie) is not running.
    EXPECT_FALSE(platform.Unpin(a));
    EXPECT_TRUE(platform.IsRunning(a));
    EXPECT_TRUE(platform.Terminate(a));
    EXPECT_TRUE(kids.WaitEnded(a, 5000, SIGKILL));
    EXPECT_FALSE(platform.IsRunning(a));
    EXPECT_FALSE(platform.PinnedPath(a, path));  // the running test dropped the ended pin
    EXPECT_TRUE(kids.IsAlive(b));

    // Release forgets a live process: it can no longer be terminated through the platform.
    platform.Release(b);
    EXPECT_FALSE(platform.Terminate(b));
    EXPECT_TRUE(kids.IsAlive(b));
}

TEST(LinuxProcessPlatform, ExecutableReplacedWhileRunningKeepsItsPath) {
    CProgramDir tmp;
    const std::string prog = tmp.CopyProgram("/bin/sleep", "app/sleeper");
    CChildren kids;
    const uint32_t pid = kids.Spawn(prog, {"30"});
    ASSERT_NE(pid, 0u);
    CLinuxProcessPlatform platform;
    std::string path;
    ASSERT_TRUE(test::WaitFor([&] { return platform.ReadExecutablePath(pid, path) && path == prog; }, 2000));
    std::filesystem::remove(prog);  // as a package upgrade does
    ASSERT_TRUE(platform.ReadExecutablePath(pid, path));
    EXPECT_EQ(path, prog);
    EXPECT_EQ(platform.FolderKeyOf(path), tmp.Path() + "/app/");
}

TEST(LinuxProcessPlatform, ListsProcessIdsIncludingOwnChildren) {
    CChildren kids;
    const uint32_t pid = kids.Spawn("/bin/sleep", {"30"});
    CLinuxProcessPlatform platform;
    std::vector<uint32_t> pids;
    ASSERT_TRUE(platform.ListProcessIds(pids));
    EXPECT_NE(std::find(pids.begin(), pids.end(), static_cast<uint32_t>(getpid())), pids.end());
    EXPECT_NE(std::find(pids.begin(), pids.end(), pid), pids.end());
}

// The kernel refuses the event feed to a process without CAP_NET_ADMIN; the refusal is reported
// with the errno that the diagnostic line shows.
TEST(LinuxProcessEvents, FeedRefusedWithoutNetAdmin) {
    ProcessEventsError err;
    if (!CLinuxProcessEvents().OpenFeed(false, err))
        GTEST_SKIP() << "the process connector is not available here at all (step " << err.step << ", errno " << err.code << ")";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        __user_cap_header_struct hdr{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &hdr, data) != 0) _exit(10);
        data[CAP_NET_ADMIN / 32].effective &= ~(1u << (CAP_NET_ADMIN % 32));
        if (syscall(SYS_capset, &hdr, data) != 0) _exit(11);
        ProcessEventsError e;
        auto feed = CLinuxProcessEvents(1000).OpenFeed(true, e);
        if (feed) _exit(12);
        // Older kernels refuse the listen request, newer ones already the group membership.
        if (e.step == ProcessEventsError::None) _exit(13);
        _exit(e.code == EPERM ? 0 : 20 + e.code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace hk
