// Enforcement figures, each a ratio or a latency measured in one run:
//  - ScanVsBareExeLoop: ScanProcesses over the real /proc against a loop that only lists /proc
//    and reads every /proc/PID/exe link (goal: ratio at most 1.3).
//  - ExecToRegistration: from starting a listed program to its attachment by the start thread
//    through the kernel's process events (goal: p99 under 50 ms).
//  - SwitchOnNothingToChange: a switch-on run over a sysfs tree where every adapter is already
//    on, against a loop that only reads each adapter's flags file.

#include "ListedStore.h"
#include "FakeSysfs.h"
#include "ProcessTestSupport.h"
#include "enforce/CNetworkSwitch.h"
#include "enforce/CProcessScanner.h"
#include "enforce/CProcessWatch.h"
#include "platform/linux/CLinuxProcessEvents.h"
#include "platform/linux/CLinuxProcessPlatform.h"
#include "platform/linux/CSysfsNetDeviceTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace hk {
namespace {

using Clock = std::chrono::steady_clock;

// Gives a duration as fractional seconds, so the times of many iterations can be summed into a
// double and averaged afterwards.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The floor: list /proc and read every executable link, nothing else.
size_t BareExeLoop() {
    size_t found = 0;
    DIR* dir = opendir("/proc");
    // Without /proc the floor is an empty listing and the count is 0.
    if (!dir) return 0;
    // Sixty-four bytes hold "/proc/" plus any numeric directory name plus "/exe". The target
    // buffer is only filled, never read, since the floor counts successful reads.
    char link[64], buf[PATH_MAX];
    while (dirent* e = readdir(dir)) {
        // Only names starting with 1 to 9 are process ids, so entries such as "self" or "sys" are
        // passed over.
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::snprintf(link, sizeof link, "/proc/%s/exe", e->d_name);
        // A link that cannot be read, for example a kernel thread's, is simply not counted.
        if (readlink(link, buf, sizeof buf) > 0) ++found;
    }
    closedir(dir);
    return found;
}

// Both loops run back to back inside one iteration, so changes in system load fall on both halves
// alike. The ratio compares their summed times.
void ScanVsBareExeLoop(benchmark::State& state) {
    test::CProgramDir tmp;
    tmp.CopyProgram("/bin/sleep", "app/sleeper");
    CLinuxProcessPlatform platform;
    test::CListedStore list(platform);
    // One entry ends in a slash and one names a single program, so the scanner meets both kinds of
    // list entry on each pass.
    list.Add("App", tmp.Path() + "/app/");
    list.Add("Env", "/usr/bin/env");
    CProcessScanner scanner(list.Registry(), platform);
    test::CChildren kids;
    // An argument of 600 seconds keeps the child alive far longer than the two seconds of minimum
    // run time.
    kids.Spawn(tmp.Path() + "/app/sleeper", {"600"});  // one listed program runs throughout

    double bare = 0, scan = 0;
    for (auto _ : state) {
        // The two halves are timed by hand, because the framework's own timer would give only
        // their sum.
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(BareExeLoop());
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(scanner.ScanProcesses());
        auto t2 = Clock::now();
        bare += Seconds(t1 - t0);
        scan += Seconds(t2 - t1);
    }
    std::vector<uint32_t> pids;
    // The process count is read once, after the loop, as context for the figures; it is not an
    // average.
    platform.ListProcessIds(pids);
    state.counters["processes"] = static_cast<double>(pids.size());
    // Example: 0.2 s of floor time over 1000 iterations gives 200 µs.
    state.counters["bare_us"] = bare / state.iterations() * 1e6;
    state.counters["scan_us"] = scan / state.iterations() * 1e6;
    // Example: a scan total of 0.26 s against a floor of 0.2 s gives 1.3, the limit of the goal.
    state.counters["ratio"] = scan / bare;
}
BENCHMARK(ScanVsBareExeLoop)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Records when each process id was attached.
class CTimingRegistry : public IProcessRegistry {
public:
    explicit CTimingRegistry(IProcessRegistry& inner) : m_inner(inner) {}
    // The time is recorded only when the inner registry accepts the process, and only after it has
    // done so. The measured latency therefore includes the registration work, and a rejected start
    // is never timed.
    bool RegisterProcess(const std::string& path, uint32_t pid) override {
        const bool r = m_inner.RegisterProcess(path, pid);
        if (r) {
            std::lock_guard lock(m_mutex);
            m_attached[pid] = Clock::now();
            // Wakes every WaitAttached caller, and each one checks its own process id again.
            m_cv.notify_all();
        }
        return r;
    }
    // Unregistration and collection pass through unchanged; only attachments are timed.
    bool UnregisterProcess(const std::string& path, uint32_t pid) override { return m_inner.UnregisterProcess(path, pid); }
    bool CollectRunningProcesses(std::vector<ProcessEntry>* out) override { return m_inner.CollectRunningProcesses(out); }
    // Waits at most 5 s. The predicate is checked under the lock before any sleep, so a process
    // attached before the call returns at once. On a timeout the function returns false and leaves
    // when untouched.
    bool WaitAttached(uint32_t pid, Clock::time_point& when) {
        std::unique_lock lock(m_mutex);
        const bool ok = m_cv.wait_for(lock, std::chrono::seconds(5), [&] { return m_attached.count(pid) > 0; });
        if (ok) when = m_attached[pid];
        return ok;
    }

private:
    IProcessRegistry& m_inner;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Holds the latest attach time of each process id; an entry is overwritten and never removed.
    std::map<uint32_t, Clock::time_point> m_attached;
};

// Discards watch events, because the timings come from the registry wrapper instead.
class CNullSink : public IProcessEventSink {
public:
    void OnProcessEvent() override {}
};

void ExecToRegistration(benchmark::State& state) {
    test::CProgramDir tmp;
    const std::string prog = tmp.CopyProgram("/bin/sleep", "app/sleeper");
    CLinuxProcessPlatform platform;
    test::CListedStore list(platform);
    list.Add("App", tmp.Path() + "/app/");
    CTimingRegistry registry(list.Registry());
    CLinuxProcessEvents events;
    CNullSink sink;
    CProcessWatch watch(registry, platform, events, sink, {});
    watch.Start();
    while (watch.WatchMode(false) == CProcessWatch::Mode::Starting) usleep(1000);
    // Any mode other than Events means the kernel's process events are not in use, so there is no
    // event path to measure.
    if (watch.WatchMode(false) != CProcessWatch::Mode::Events) {
        state.SkipWithError("the kernel's process connector is refused");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        test::CChildren kids;
        // t0 is taken before the spawn, so the figure includes the fork and the exec as well as
        // event delivery.
        const auto t0 = Clock::now();
        const uint32_t pid = kids.Spawn(prog, {"30"});
        Clock::time_point t1;
        if (!registry.WaitAttached(pid, t1)) {
            state.SkipWithError("a start was not attached within 5 s");
            return;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }  // each child is killed and reaped here
    std::sort(ms.begin(), ms.end());
    // The figures are read by index from the sorted samples. With 300 samples, p50 is ms[150] and
    // p99 is ms[min(299, 297)] = ms[297].
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}
// A fixed 300 iterations gives the p99 a known sample count.
BENCHMARK(ExecToRegistration)->Unit(benchmark::kMillisecond)->Iterations(300);

void SwitchOnNothingToChange(benchmark::State& state) {
    using S = test::CFakeSysfs;
    std::vector<S::Iface> ifaces;
    // The set holds eleven adapters: four with Pci, two with Usb, four veth with None, and lo.
    for (int i = 0; i < 4; ++i) ifaces.push_back({"eth" + std::to_string(i), 10 + i, S::Pci, true});
    for (int i = 0; i < 2; ++i) ifaces.push_back({"usb" + std::to_string(i), 20 + i, S::Usb, true});
    for (int i = 0; i < 4; ++i) ifaces.push_back({"veth" + std::to_string(i), 30 + i, S::None, true});
    ifaces.push_back({"lo", 1, S::None, true});
    S sys(ifaces);
    test::CRecordingLinks links;
    // The device table reads the fake tree's root, and every change it would make goes to the
    // recording links object.
    CSysfsNetDeviceTable table(sys.Root(), links);
    CEnforcementState enforcement;
    // The switch takes the enforcement state, the lock and flag it shares with a forced shutdown.
    CNetworkSwitch sw(table, enforcement);

    double bare = 0, run = 0;
    char buf[64];
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const auto& i : ifaces) {  // the floor: one read of each adapter's flags
            // The floor is an open, one read of up to 64 bytes and a close per adapter, with no
            // parsing.
            const int fd = open((sys.Root() + "/class/net/" + i.name + "/flags").c_str(), O_RDONLY | O_CLOEXEC);
            benchmark::DoNotOptimize(read(fd, buf, sizeof buf));
            close(fd);
        }
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(sw.SwitchNetwork(1));
        auto t2 = Clock::now();
        bare += Seconds(t1 - t0);
        run += Seconds(t2 - t1);
    }
    // Any recorded call means the switch-on run changed a device, and the benchmark is marked
    // failed.
    if (!links.m_calls.empty()) state.SkipWithError("a device was switched although all were on");
    state.counters["devices"] = static_cast<double>(ifaces.size());
    state.counters["bare_us"] = bare / state.iterations() * 1e6;
    state.counters["run_us"] = run / state.iterations() * 1e6;
    // The ratio is the switch-on run's time over the floor's; for example, 30 µs against 20 µs
    // gives 1.5.
    state.counters["ratio"] = run / bare;
}
BENCHMARK(SwitchOnNothingToChange)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
}  // namespace hk
