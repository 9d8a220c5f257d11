// Places the database file cannot be opened or written: the fatal open failure and a file that
// can only be read. Tests running as root drop to an unprivileged user in a child process first,
// so file modes apply to them too.

#include "StoreTestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace hk::test {
namespace {

constexpr uid_t kNobody = 65534;

// In a child process: give up root so that file modes apply. True when not root or dropped.
bool DropRoot() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
           setresuid(kNobody, kNobody, kNobody) == 0;
}

// Whether DropRoot works here (it needs CAP_SETUID when running as root).
bool CanDropRoot() {
    if (geteuid() != 0) return true;
    const pid_t pid = fork();
    if (pid == 0) _exit(DropRoot() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void MakeReachable(const TempDir& dir) { chmod(dir.Path().c_str(), 0755); }

TEST(StoreFileAccess, UnopenableFileEndsTheProcessWithTheMessageAndStatus1) {
    TempDir dir;
    std::ofstream(dir.File("plain")) << "not a folder";
    struct Case {
        const char* name;
        std::string folder;
    };
    const Case cases[] = {
        {"folder is a regular file", dir.File("plain")},
        {"folder does not exist", dir.File("missing/deeper")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreOptions o = Options(dir);
        o.dir = c.folder;
        EXPECT_EXIT(CDataStore store(o), ::testing::ExitedWithCode(1), "error: Fail to access replay-report data");
    }
}

TEST(StoreFileAccess, FatalHandlerGetsTheTextAndCaption) {
    TempDir dir;
    StoreOptions o = Options(dir);
    o.dir = dir.File("missing");
    o.onFatalOpen = [](const char* text, const char* caption) {
        std::fprintf(stderr, "handler<%s><%s>\n", text, caption);
        std::_Exit(7);
    };
    EXPECT_EXIT(CDataStore store(o), ::testing::ExitedWithCode(7), "handler<Fail to access replay-report data><error>");
}

TEST(StoreFileAccess, FatalOpenAlsoEndsALaterOperation) {
    TempDir dir;
    CDataStore store(Options(dir));
    std::filesystem::remove_all(dir.Path());  // the folder is gone; the file cannot be created again
    EXPECT_EXIT(store.SaveDayQuota(kLimitNet), ::testing::ExitedWithCode(1), "error: Fail to access replay-report data");
}

TEST(StoreFileAccess, MissingFileInAnUnwritableFolderIsFatal) {
    if (!CanDropRoot()) GTEST_SKIP() << "running as root without the right to change user";
    TempDir dir;
    MakeReachable(dir);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    EXPECT_EXIT(
        {
            if (!DropRoot()) std::_Exit(3);
            CDataStore store(Options(dir));
        },
        ::testing::ExitedWithCode(1), "error: Fail to access replay-report data");
    EXPECT_FALSE(std::filesystem::exists(dir.Db()));
}

TEST(StoreFileAccess, ReadOnlyFileLoadsAndEveryWriteFailsSilently) {
    if (!CanDropRoot()) GTEST_SKIP() << "running as root without the right to change user";
    TempDir dir;
    {
        CDataStore first(Options(dir));
        RawDb(dir.Db()).Exec("UPDATE SystemInfo SET IsTimeSync=0; UPDATE NetTimeLongInfo SET TimeLong=2");
    }
    MakeReachable(dir);
    ASSERT_EQ(chmod(dir.Db().c_str(), 0444), 0);
    // The child reports the first failed check by its exit status.
    EXPECT_EXIT(
        {
            if (!DropRoot()) std::_Exit(3);
            CDataStore store(Options(dir, nullptr, 2027, 1, 16));  // today's row would be rewritten
            if (store.GetSystemInfo().IsTimeSync != 0) std::_Exit(10);
            if (store.GetDayQuota(kLimitNet).hours[3] != 2) std::_Exit(11);
            if (store.SaveSystemInfo()) std::_Exit(12);
            DayQuota q;
            q.hours[0] = 9;
            store.SetDayQuota(kLimitNet, q);
            store.SaveDayQuota(kLimitNet);
            if (store.GetDayQuota(kLimitNet).hours[0] != 9) std::_Exit(13);
            store.AddSoftware({SoftwareEntry{"Game", "/opt/game/", "", "", 0, 0, {}}});
            if (store.GetSoftwareList().size() != 1) std::_Exit(14);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    RawDb db(dir.Db(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(db.One("SELECT SUM(TimeLong) FROM NetTimeLongInfo"), "14");
    EXPECT_EQ(db.One("SELECT YearNo FROM NetTimeReportInfo WHERE DayNo=16"), "2026");
    EXPECT_EQ(db.Int("SELECT COUNT(*) FROM SoftwareInfo"), 0);
}

}  // namespace
}  // namespace hk::test
