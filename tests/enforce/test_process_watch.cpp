// The process scan, the two watch threads and the termination, with real child processes started
// from copies of a small program in a temporary folder tree:
//   <tmp>/app/sleeper       listed as "App"     (folder <tmp>/app/)
//   <tmp>/app/bin/sleeper   listed as "AppBin"  (folder <tmp>/app/bin/)
//   <tmp>/other/sleeper     not listed

#include "ListedStore.h"
#include "ProcessTestSupport.h"
#include "enforce/CProcessScanner.h"
#include "enforce/CProcessWatch.h"
#include "platform/linux/CLinuxProcessEvents.h"
#include "platform/linux/CLinuxProcessPlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>

namespace hk {
namespace {

using test::WaitFor;
using ::testing::ElementsAre;

class CCountingSink : public IProcessEventSink {
public:
    void OnProcessEvent() override { ++m_nCount; }
    std::atomic<int> m_nCount{0};
};

// The real events, with the kernel feed refused at a chosen step (or the polling as well).
class CRefusingEvents : public IProcessEvents {
public:
    CRefusingEvents(ProcessEventsError::Step createStep, ProcessEventsError::Step deleteStep, bool bPollingFails = false)
        : m_createStep(createStep), m_deleteStep(deleteStep), m_bPollingFails(bPollingFails) {}
    std::unique_ptr<IProcessEventSource> OpenFeed(bool bDeletion, ProcessEventsError& err) override {
        err = {bDeletion ? m_deleteStep : m_createStep, bDeletion ? EPERM : EACCES};
        return nullptr;
    }
    std::unique_ptr<IProcessEventSource> OpenPolling(bool bDeletion, int pollMs, ProcessEventsError& err) override {
        if (m_bPollingFails) {
            err = {ProcessEventsError::Open, ENOENT};
            return nullptr;
        }
        return m_real.OpenPolling(bDeletion, pollMs, err);
    }

private:
    ProcessEventsError::Step m_createStep, m_deleteStep;
    bool m_bPollingFails;
    CLinuxProcessEvents m_real;
};

class ProcessWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_tmp.Path().empty());
        m_app = m_tmp.CopyProgram("/bin/sleep", "app/sleeper");
        m_appBin = m_tmp.CopyProgram("/bin/sleep", "app/bin/sleeper");
        m_other = m_tmp.CopyProgram("/bin/sleep", "other/sleeper");
        m_shell = m_tmp.CopyProgram("/bin/sh", "app/launcher");
        m_list.Add("App", m_tmp.Path() + "/app/");
        m_list.Add("AppBin", m_tmp.Path() + "/app/bin/");
    }

    std::unique_ptr<CProcessWatch> StartWatch(IProcessEvents& events, ProcessWatchOptions options = {}) {
        if (!options.diagnostic)
            options.diagnostic = [this](const std::string& line) {
                std::lock_guard lock(m_diagMutex);
                m_diagnostics.push_back(line);
            };
        auto watch = std::make_unique<CProcessWatch>(m_list.Registry(), m_platform, events, m_sink, std::move(options));
        watch->Start();
        // Both threads must be listening before the test starts anything.
        EXPECT_TRUE(WaitFor([&] {
            return watch->WatchMode(false) != CProcessWatch::Mode::Starting &&
                   watch->WatchMode(true) != CProcessWatch::Mode::Starting;
        }, 5000));
        return watch;
    }

    std::vector<std::string> Diagnostics() {
        std::lock_guard lock(m_diagMutex);
        return m_diagnostics;
    }

    test::CProgramDir m_tmp;
    std::string m_app, m_appBin, m_other, m_shell;
    CLinuxProcessPlatform m_platform;
    test::CListedStore m_list{m_platform};
    CProcessScanner m_scanner{m_list.Registry(), m_platform};
    CCountingSink m_sink;
    test::CChildren m_kids;
    std::mutex m_diagMutex;
    std::vector<std::string> m_diagnostics;
};

TEST_F(ProcessWatchTest, EventsAttachCountTerminateAndDetachListedPrograms) {
    CLinuxProcessEvents events;
    auto watch = StartWatch(events);
    if (watch->WatchMode(false) != CProcessWatch::Mode::Events)
        GTEST_SKIP() << "the kernel's process connector is refused here: " << ::testing::PrintToString(Diagnostics());

    const uint32_t app = m_kids.Spawn(m_app, {"30"});
    const uint32_t appBin = m_kids.Spawn(m_appBin, {"30"});
    const uint32_t other = m_kids.Spawn(m_other, {"30"});
    ASSERT_TRUE(app && appBin && other);

    // Attached by the start thread alone (no scan runs here), each to the entry of its own folder.
    ASSERT_TRUE(WaitFor([&] { return !m_list.Attached("App").empty() && !m_list.Attached("AppBin").empty(); }, 5000));
    EXPECT_THAT(m_list.Attached("App"), ElementsAre(app));
    EXPECT_THAT(m_list.Attached("AppBin"), ElementsAre(appBin));
    EXPECT_GE(m_sink.m_nCount.load(), 1);

    // Counted, and listed for the countdown's end with the entries' names.
    std::vector<ProcessEntry> running;
    EXPECT_TRUE(m_list.Registry().CollectRunningProcesses(&running));
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].pid, app);
    EXPECT_EQ(running[0].Name, "App");
    EXPECT_EQ(running[1].pid, appBin);
    EXPECT_EQ(running[1].Name, "AppBin");

    // Termination ends the listed programs and leaves the unlisted one alone.
    const int before = m_sink.m_nCount.load();
    m_scanner.TerminateListedPrograms();
    EXPECT_TRUE(m_kids.WaitEnded(app, 5000, SIGKILL));
    EXPECT_TRUE(m_kids.WaitEnded(appBin, 5000, SIGKILL));
    EXPECT_TRUE(m_kids.IsAlive(other));
    // A stale copy naming an id that now belongs to another program signals nothing.
    m_scanner.TerminateProcesses({ProcessEntry{other, "App"}});
    EXPECT_TRUE(m_kids.IsAlive(other));

    // The end thread detaches them and arms the re-tick; nothing listed runs any more.
    EXPECT_TRUE(WaitFor([&] { return m_list.Attached("App").empty() && m_list.Attached("AppBin").empty(); }, 5000));
    EXPECT_GT(m_sink.m_nCount.load(), before);
    EXPECT_FALSE(m_list.Registry().CollectRunningProcesses(nullptr));

    // A listed program started again is attached again.
    const uint32_t again = m_kids.Spawn(m_app, {"30"});
    EXPECT_TRUE(WaitFor([&] { return m_list.Attached("App") == std::vector<uint32_t>{again}; }, 5000));
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(ProcessWatchTest, ProcessThatExecsAnotherProgramLeavesItsEntry) {
    CLinuxProcessEvents events;
    auto watch = StartWatch(events);
    if (watch->WatchMode(false) != CProcessWatch::Mode::Events) GTEST_SKIP() << "the kernel's process connector is refused here";

    // A listed launcher that waits for its input, then replaces itself with an unlisted program.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string script = "read x <&" + std::to_string(fds[0]) + "; exec " + m_other + " 30";
    const uint32_t pid = m_kids.Spawn(m_shell, {"-c", script});
    ASSERT_TRUE(WaitFor([&] { return m_list.Attached("App") == std::vector<uint32_t>{pid}; }, 5000));
    ASSERT_EQ(write(fds[1], "\n", 1), 1);
    close(fds[0]);
    close(fds[1]);
    EXPECT_TRUE(WaitFor([&] { return m_list.Attached("App").empty(); }, 5000));
    m_scanner.TerminateListedPrograms();
    EXPECT_TRUE(m_kids.IsAlive(pid));
}

// The real events, telling when the end thread has handled the end reported for one process id:
// it asks for the next batch only once it has handled the previous one.
class CEndTracker : public IProcessEvents {
public:
    std::atomic<uint32_t> m_pid{0};
    std::atomic<bool> m_bHandled{false};

    std::unique_ptr<IProcessEventSource> OpenFeed(bool bDeletion, ProcessEventsError& err) override {
        auto real = m_real.OpenFeed(bDeletion, err);
        if (!real || !bDeletion) return real;
        return std::make_unique<Source>(std::move(real), *this);
    }
    std::unique_ptr<IProcessEventSource> OpenPolling(bool, int, ProcessEventsError& err) override {
        err = {ProcessEventsError::Open, ENOSYS};
        return nullptr;
    }

private:
    struct Source : IProcessEventSource {
        Source(std::unique_ptr<IProcessEventSource> real, CEndTracker& owner) : m_real(std::move(real)), m_owner(owner) {}
        bool Wait(int timeoutMs, std::vector<ProcessEvent>& events) override {
            if (m_bDelivered) m_owner.m_bHandled = true;
            const bool ok = m_real->Wait(timeoutMs, events);
            for (const ProcessEvent& e : events)
                if (e.kind == ProcessEvent::End && e.pid == m_owner.m_pid.load()) m_bDelivered = true;
            return ok;
        }
        std::unique_ptr<IProcessEventSource> m_real;
        CEndTracker& m_owner;
        bool m_bDelivered = false;
    };
    CLinuxProcessEvents m_real;
};

TEST_F(ProcessWatchTest, ProgramWhoseMainThreadEndsStaysAttached) {
    CEndTracker events;
    auto watch = StartWatch(events);
    if (watch->WatchMode(true) != CProcessWatch::Mode::Events) GTEST_SKIP() << "the kernel's process connector is refused here";

    // The kernel reports the end of the main thread as the end of the process id, while the
    // process runs on (and its executable can no longer be read, so no scan would find it again).
    const std::string helper = m_tmp.CopyProgram(HK_LEADER_EXIT_HELPER, "app/leader-exit");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const uint32_t pid = m_kids.Spawn(helper, {std::to_string(fds[0])});
    ASSERT_TRUE(WaitFor([&] { return m_list.Attached("App") == std::vector<uint32_t>{pid}; }, 5000));
    events.m_pid = pid;
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    close(fds[0]);
    close(fds[1]);
    ASSERT_TRUE(WaitFor([&] { return events.m_bHandled.load(); }, 5000));

    EXPECT_THAT(m_list.Attached("App"), ElementsAre(pid));
    EXPECT_TRUE(m_scanner.ScanProcesses());
    m_scanner.TerminateListedPrograms();
    EXPECT_TRUE(m_kids.WaitEnded(pid, 5000, SIGKILL));
}

TEST_F(ProcessWatchTest, ScanAttachesRunningProgramsAndDropsEndedOnes) {
    const uint32_t appBin = m_kids.Spawn(m_appBin, {"30"});
    const uint32_t other = m_kids.Spawn(m_other, {"30"});
    ASSERT_TRUE(appBin && other);
    std::string path;
    ASSERT_TRUE(WaitFor([&] { return m_platform.ReadExecutablePath(appBin, path) && path == m_appBin; }, 2000));

    EXPECT_TRUE(m_scanner.ScanProcesses());
    EXPECT_TRUE(m_list.Attached("App").empty());
    EXPECT_THAT(m_list.Attached("AppBin"), ElementsAre(appBin));
    EXPECT_TRUE(m_scanner.ScanProcesses());  // a second scan attaches nothing twice
    EXPECT_THAT(m_list.Attached("AppBin"), ElementsAre(appBin));

    m_kids.Kill(appBin);
    ASSERT_TRUE(m_kids.WaitEnded(appBin, 5000));
    EXPECT_FALSE(m_scanner.ScanProcesses());
    EXPECT_TRUE(m_list.Attached("AppBin").empty());
    EXPECT_TRUE(m_kids.IsAlive(other));
}

TEST_F(ProcessWatchTest, RefusedFeedFallsBackToPollingWithDiagnosticLines) {
    CRefusingEvents events(ProcessEventsError::Open, ProcessEventsError::Subscribe);
    auto watch = StartWatch(events);
    EXPECT_EQ(watch->WatchMode(false), CProcessWatch::Mode::Polling);
    EXPECT_EQ(watch->WatchMode(true), CProcessWatch::Mode::Polling);
    auto lines = Diagnostics();
    std::sort(lines.begin(), lines.end());
    EXPECT_THAT(lines, ElementsAre("创建IWbemLocator对象失败！错误码：" + std::to_string(EPERM),
                                   "初始化COM库组件失败。错误码：" + std::to_string(EACCES)));

    // Found by the next comparison of the process table, about a second later.
    const uint32_t app = m_kids.Spawn(m_app, {"30"});
    ASSERT_TRUE(WaitFor([&] { return m_list.Attached("App") == std::vector<uint32_t>{app}; }, 3000));
    const int before = m_sink.m_nCount.load();
    EXPECT_GE(before, 1);
    m_kids.Kill(app);
    ASSERT_TRUE(m_kids.WaitEnded(app, 5000));
    EXPECT_TRUE(WaitFor([&] { return m_list.Attached("App").empty() && m_sink.m_nCount.load() > before; }, 3000));
}

TEST_F(ProcessWatchTest, DestructionHandshake) {
    using Clock = std::chrono::steady_clock;
    {
        // Both threads give up at once when nothing can be watched: destruction does not wait.
        CRefusingEvents events(ProcessEventsError::Open, ProcessEventsError::Open, true);
        auto watch = StartWatch(events);
        EXPECT_EQ(watch->WatchMode(false), CProcessWatch::Mode::Ended);
        EXPECT_EQ(watch->WatchMode(true), CProcessWatch::Mode::Ended);
        EXPECT_EQ(Diagnostics().size(), 2u);
    }
    {
        // Otherwise each thread notices the flag within its 2000-ms wait, events or not.
        CRefusingEvents events(ProcessEventsError::Subscribe, ProcessEventsError::Subscribe);
        ProcessWatchOptions options;
        options.nPollMs = 60000;  // no comparison comes: the threads only wait
        auto watch = StartWatch(events, options);
        const auto t0 = Clock::now();
        watch->Stop();
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(3000));
        EXPECT_EQ(watch->WatchMode(false), CProcessWatch::Mode::Ended);
    }
}

}  // namespace
}  // namespace hk
