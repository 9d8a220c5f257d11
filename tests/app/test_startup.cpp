// Runs the real executable from a temporary folder: the database lives beside the executable, so a
// copy of it in a fresh folder starts on a fresh database. Only processes started here are signalled.

#include "platform/CSingleInstanceLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// HoldsLock finds the program's lock file only when this text and the session name match what the
// program itself passes to CSingleInstanceLock.
constexpr const char* kLockText = "HOURKEEP MUTEX GUID {CC64EBBB-4634-4A83-A523-F392C53B8F49}";

// Owns one forked copy of the program. Destroying a Child that was never reaped kills and reaps
// it, so a failed assertion leaves no process running.
class Child {
public:
    Child(const fs::path& exe, const std::string& session, const fs::path& errFile,
          std::vector<std::string> args = {}) {
        m_pid = fork();
        if (m_pid == 0) {
            // Every test folder gives a distinct XDG_SESSION_ID, so tests never share a session
            // lock. The offscreen platform with no display variables lets the GUI start without a
            // screen.
            setenv("XDG_SESSION_ID", session.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            // The child's stdout and stderr both go to errFile, which the tests read back. If the
            // file cannot be opened, output stays on the test's terminal.
            const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                dup2(fd, 2);
                dup2(fd, 1);
            }
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            // a.data() points into the child's own copy of args, which stays alive until execv
            // replaces the process image.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            // _exit, unlike exit, runs no atexit handlers and flushes no stdio buffers copied from
            // the parent. Status 127 marks a failed exec.
            _exit(127);
        }
    }
    ~Child() {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            // Waiting after SIGKILL reaps the child, so no zombie is left behind.
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Exit status, or -1 when still running after the wait, -2 when killed by a signal.
    int WaitExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int st = 0;
            // WNOHANG polls every 10 ms until the limit passes. Once the child is reaped, m_reaped
            // stops the destructor from signalling it again.
            const pid_t r = waitpid(m_pid, &st, WNOHANG);
            if (r == m_pid) {
                m_reaped = true;
                // A signal death gives -2, as when LockDisappearsWhenTheOwnerIsKilled sends
                // SIGKILL.
                return WIFEXITED(st) ? WEXITSTATUS(st) : -2;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    void Signal(int sig) { kill(m_pid, sig); }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};

class StartupTest : public ::testing::Test {
protected:
    // Each test copies the built executable into its own temporary folder, so the database beside
    // it starts absent. The session name comes from that folder's name, which keeps it unique per
    // test.
    void SetUp() override {
        ASSERT_FALSE(m_tmp.Path().empty());
        m_dir = m_tmp.Path();
        m_exe = m_dir / "hourkeep";
        fs::copy_file(HK_EXE_PATH, m_exe);
        m_session = "hk-test-" + m_dir.filename().string();
    }
    fs::path Db() const { return m_dir / "hkdata"; }
    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Opens the database read-only and returns the first column of the first row. It returns -1
    // when the open, the prepare or the step fails, or when no row comes back; the handle is
    // closed in every case.
    static int Query(const fs::path& db, const char* sql) {
        sqlite3* h = nullptr;
        int value = -1;
        if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                value = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(h);
        return value;
    }
    // True once a process holds the single-instance lock of the session.
    static bool HoldsLock(const std::string& session) {
        // The probe is never acquired; it only computes the lock file's path for this session, so
        // probing never takes the lock itself.
        const hk::CSingleInstanceLock probe(kLockText, "session " + session);
        const int fd = open(probe.LockFilePath().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        // A non-blocking flock that fails with EWOULDBLOCK means another process holds the lock.
        // If the flock succeeds, close releases it at once. A missing lock file counts as not
        // held.
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        close(fd);
        return held;
    }
    // Polls every 20 ms until the lock is held or the limit passes.
    static bool WaitForLock(const std::string& session, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (HoldsLock(session)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    hk::test::CTempDir m_tmp;
    fs::path m_dir, m_exe;
    std::string m_session;
};

TEST_F(StartupTest, FirstStartCreatesDatabaseAndEndsCleanlyOnTerminate) {
    Child first(m_exe, m_session, m_dir / "first.log");
    // The lock is taken after the store's start-up has committed.
    ASSERT_TRUE(WaitForLock(m_session, 20s));
    // These are the counts the program's start-up is expected to create. The LIKE pattern matches
    // index names ending in _Index, with the backslash escaping the _ wildcard.
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM SoftTimeReportInfo"), 31);
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE '%\\_Index' ESCAPE '\\'"), 12);
    // -1 after 300 ms means the process is still alive.
    EXPECT_EQ(first.WaitExit(300ms), -1) << "the program keeps running after start-up";
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitExit(5s), 0);

    // After a clean exit the lock is free, so a new start in the same session can take it.
    EXPECT_FALSE(HoldsLock(m_session));
    Child again(m_exe, m_session, m_dir / "again.log");
    ASSERT_TRUE(WaitForLock(m_session, 20s)) << "after the first instance ended, a new start succeeds";
    // SIGINT must end the program as cleanly as SIGTERM does, with status 0.
    again.Signal(SIGINT);
    EXPECT_EQ(again.WaitExit(5s), 0);
}

TEST_F(StartupTest, SecondInstanceInSameSessionEndsSilentlyWithStatusZero) {
    Child first(m_exe, m_session, m_dir / "first.log");
    ASSERT_TRUE(WaitForLock(m_session, 20s));

    Child second(m_exe, m_session, m_dir / "second.log");
    // The duplicate copy must exit with status 0 and write nothing at all to its log.
    EXPECT_EQ(second.WaitExit(20s), 0);
    EXPECT_EQ(ReadAll(m_dir / "second.log"), "");
    EXPECT_EQ(first.WaitExit(100ms), -1) << "the first instance keeps running undisturbed";

    // A different session name uses a different lock, so this copy starts while the first one
    // still runs.
    Child otherSession(m_exe, m_session + "-other", m_dir / "other.log");
    EXPECT_TRUE(WaitForLock(m_session + "-other", 20s)) << "another login session is not blocked";
}

TEST_F(StartupTest, LockDisappearsWhenTheOwnerIsKilled) {
    {
        // The block ends before the next start. Because WaitExit has already reaped the killed
        // child, its destructor does nothing.
        Child first(m_exe, m_session, m_dir / "first.log");
        ASSERT_TRUE(WaitForLock(m_session, 20s));
        // SIGKILL leaves the process no chance to clean up; the lock must still be free
        // afterwards, which is what the next start checks.
        first.Signal(SIGKILL);
        EXPECT_EQ(first.WaitExit(5s), -2);
    }
    Child next(m_exe, m_session, m_dir / "next.log");
    EXPECT_TRUE(WaitForLock(m_session, 20s));
}

TEST_F(StartupTest, UnopenableDatabaseIsFatalWithMessageAndFailureStatus) {
    // A folder where the database file should be: SQLite cannot open it, whoever runs the test.
    fs::create_directory(Db());
    Child child(m_exe, m_session, m_dir / "fatal.log");
    // The expected exit status is 1, and the log must contain both phrases; the full log is
    // printed on failure.
    EXPECT_EQ(child.WaitExit(20s), 1);
    const std::string err = ReadAll(m_dir / "fatal.log");
    EXPECT_NE(err.find("Fail to access replay-report data"), std::string::npos) << err;
    EXPECT_NE(err.find("error"), std::string::npos) << err;
}

}  // namespace

// The lock object on its own, in a folder of the test.
class InstanceLockTest : public ::testing::Test {
protected:
    // m_dir names a locks subfolder that does not exist yet; the first test expects Acquire to
    // create it with owner-only permissions.
    void SetUp() override {
        ASSERT_FALSE(m_tmp.Path().empty());
        m_root = m_tmp.Path();
        m_dir = (m_root / "locks").string();
    }
    hk::test::CTempDir m_tmp;
    fs::path m_root;
    std::string m_dir;
};

TEST_F(InstanceLockTest, OneHolderPerSessionUntilItEnds) {
    using R = hk::CSingleInstanceLock::Result;
    auto first = std::make_unique<hk::CSingleInstanceLock>(kLockText, "session 1", m_dir);
    ASSERT_EQ(first->Acquire(), R::Acquired);
    EXPECT_EQ(first->Acquire(), R::Acquired) << "taking it again in the same object changes nothing";
    // After masking to the permission bits only the owner's remain, meaning the folder was created
    // as 0700.
    EXPECT_EQ(fs::status(m_dir).permissions() & fs::perms::all, fs::perms::owner_all);

    hk::CSingleInstanceLock same(kLockText, "session 1", m_dir);
    EXPECT_EQ(same.Acquire(), R::AlreadyRunning);
    hk::CSingleInstanceLock other(kLockText, "session 2", m_dir);
    EXPECT_EQ(other.Acquire(), R::Acquired);

    // Destroying the holder releases session 1 for the next object.
    first.reset();
    hk::CSingleInstanceLock next(kLockText, "session 1", m_dir);
    EXPECT_EQ(next.Acquire(), R::Acquired);
}

TEST_F(InstanceLockTest, RefusesAFolderOthersCouldWriteInto) {
    using R = hk::CSingleInstanceLock::Result;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> prepare;
    } cases[] = {
        {"writable by everyone", [](const std::string& d) { fs::create_directory(d); chmod(d.c_str(), 0777); }},
        {"writable by the group", [](const std::string& d) { fs::create_directory(d); chmod(d.c_str(), 0770); }},
        {"a link to a folder", [this](const std::string& d) { fs::create_directory(m_root / "real"); fs::create_directory_symlink(m_root / "real", d); }},
        {"a plain file", [](const std::string& d) { std::ofstream(d) << "x"; }},
    };
    // Each case starts from no folder at all, so no case inherits the previous one's folder.
    for (const auto& c : cases) {
        fs::remove_all(m_dir);
        c.prepare(m_dir);
        hk::CSingleInstanceLock lock(kLockText, "session 1", m_dir);
        EXPECT_EQ(lock.Acquire(), R::Failed) << c.what;
    }
    // Changing a folder's owner needs root, so this case only runs as root; it hands the folder to
    // uid and gid 65534 rather than the running user.
    if (geteuid() == 0) {
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        ASSERT_EQ(chown(m_dir.c_str(), 65534, 65534), 0);
        hk::CSingleInstanceLock lock(kLockText, "session 1", m_dir);
        EXPECT_EQ(lock.Acquire(), R::Failed) << "a folder of another user";
    }
}
