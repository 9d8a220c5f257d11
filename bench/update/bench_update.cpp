// Loopback download figures of the update engine:
// - 8 files of 16 MB in parallel with DoDownload against `curl --parallel` on the same files, in
//   the same run, alternating (goal: the engine reaches at least 0.9 of curl's throughput);
// - the bytes fetched again when one file's connection is cut halfway (goal: none).

#include "update/CCurlCtrl.h"
#include "update/CTestHttpServer.h"
#include "update/UpdateTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawnp, so curl runs with this process's environment.
extern char** environ;

namespace hk {
namespace {

// Eight files of 16 << 20 = 16777216 bytes move 134217728 bytes per run of either side.
constexpr int kFiles = 8;
constexpr int kFileSize = 16 << 20;

// Writes each block to the item's file, like the updater's sink.
class CFileSinkCtrl : public CCurlCtrl {
public:
    // No worker start hook is set. The proxy source answers null for every variable, so the engine
    // uses no proxy, like curl with --noproxy "*".
    CFileSinkCtrl() {
        SetWorkerStartHook(nullptr);
        SetProxySource(EnvironmentProxySource([](const char*) -> const char* { return nullptr; }));
    }
    // Returns the item count that fwrite reports, and 0 when the item has no open file. Received
    // bytes are counted as items times size.
    size_t DataSink(const char* p, size_t size, size_t n, DownloadItem* pItem) override {
        if (!pItem->pFile) return 0;
        const size_t w = std::fwrite(p, size, n, pItem->pFile);
        pItem->nReceived += static_cast<int>(w * size);
        m_nBytes += static_cast<long long>(w * size);
        return w;
    }
    // The byte total across all items of one download.
    long long m_nBytes = 0;
};

// Bodies are generated from seeds 1 to 8, so each file differs from the others and keeps the same
// content on every run. They are served at /f0 to /f7.
struct Fixture {
    test::CTestHttpServer server;
    test::CScratchDir dir;
    std::vector<std::string> bodies;
    Fixture() {
        server.Start();
        for (int i = 0; i < kFiles; ++i) {
            bodies.push_back(test::RandomBytes(kFileSize, static_cast<unsigned>(i + 1)));
            test::TestRoute r;
            r.body = bodies.back();
            server.SetRoute("/f" + std::to_string(i), r);
        }
    }
    std::string Url(int i) const { return server.BaseUrl() + "/f" + std::to_string(i); }
};

Fixture& Shared() {
    // A function-local static is built on first use and shared by both benchmarks, so the 128 MiB
    // of bodies are generated once.
    static Fixture f;
    return f;
}

double SecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool RunEngine(Fixture& f, CFileSinkCtrl& ctrl, const std::string& prefix) {
    std::list<DownloadItem> items;
    for (int i = 0; i < kFiles; ++i) {
        DownloadItem item;
        item.pOwner = &ctrl;
        CopyField(item.szUrl, f.Url(i));
        CopyField(item.szLocalPath, f.dir / (prefix + std::to_string(i)));
        item.nExpectedSize = kFileSize;
        // push_front leaves the list in the order f7 down to f0. Each item names its expected size
        // and its own local file, prefix plus index.
        items.push_front(item);
    }
    return ctrl.DoDownload(&items) == 0;
}

bool RunCurl(Fixture& f) {
    std::vector<std::string> args = {"curl", "--parallel", "--parallel-max", std::to_string(kFiles), "-s", "-S", "--no-progress-meter",
                                     "--noproxy", "*"};
    for (int i = 0; i < kFiles; ++i) {
        args.push_back("-o");
        args.push_back(f.dir / ("curl" + std::to_string(i)));
        args.push_back(f.Url(i));
    }
    std::vector<char*> argv;
    // The non-const data() yields the char* that posix_spawnp takes. The args strings must outlive
    // argv, which they do within this function.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    // posix_spawnp looks for curl along PATH. A failed spawn counts as a curl failure.
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // Success means a normal exit with status 0; a signal or a nonzero status fails.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ParallelEightFilesVsCurl(benchmark::State& state) {
    Fixture& f = Shared();
    double engineSec = 0, curlSec = 0;
    // Engine and curl alternate within each iteration, so both see the same server and system
    // state.
    for (auto _ : state) {
        CFileSinkCtrl ctrl;
        auto t0 = std::chrono::steady_clock::now();
        if (!RunEngine(f, ctrl, "engine")) state.SkipWithError("engine download failed");
        engineSec += SecondsSince(t0);
        t0 = std::chrono::steady_clock::now();
        if (!RunCurl(f)) state.SkipWithError("curl failed");
        curlSec += SecondsSince(t0);
    }
    // Only the engine's files are compared, and only those left by the last iteration.
    for (int i = 0; i < kFiles; ++i)
        if (test::ReadFile(f.dir / ("engine" + std::to_string(i))) != f.bodies[i])
            state.SkipWithError("engine file differs");
    // Example: 8 × 16777216 bytes × 5 iterations / 1e6 ≈ 671.1 MB.
    const double mb = static_cast<double>(kFiles) * kFileSize * static_cast<double>(state.iterations()) / 1e6;
    state.counters["engine_MBps"] = mb / engineSec;
    state.counters["curl_MBps"] = mb / curlSec;
    // This time ratio equals the throughput ratio. Example: curl 2.0 s against the engine 2.2 s
    // gives 0.91, just above the 0.9 goal.
    state.counters["engine_vs_curl"] = curlSec / engineSec;
}
// Real time is used because the work runs in other threads and in a child process, not in the
// timing thread.
BENCHMARK(BM_ParallelEightFilesVsCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RefetchAfterCutHalfway(benchmark::State& state) {
    Fixture& f = Shared();
    long long refetched = 0, extraRequests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::TestRoute cut;
        cut.body = f.bodies[0];
        // The route for the first file is set to cut its connection once, at half the body.
        cut.cutAt = kFileSize / 2;
        cut.cutTimes = 1;
        f.server.SetRoute("/f0", cut);
        const long long sentBefore = f.server.BytesSent("/f0");
        const int requestsBefore = f.server.RequestCount("/f0");
        state.ResumeTiming();
        CFileSinkCtrl ctrl;
        if (!RunEngine(f, ctrl, "cut")) state.SkipWithError("engine download failed");
        state.PauseTiming();
        // Counts bytes sent beyond one whole body. A resume that continues from the cut gives 8
        // MiB + 8 MiB − 16 MiB = 0, while a full refetch would give 8388608.
        refetched += f.server.BytesSent("/f0") - sentBefore - kFileSize;
        // Counts requests beyond the first; one resume request after the cut gives 1.
        extraRequests += f.server.RequestCount("/f0") - requestsBefore - 1;
        if (test::ReadFile(f.dir / "cut0") != f.bodies[0]) state.SkipWithError("resumed file differs");
        state.ResumeTiming();
    }
    state.counters["refetched_bytes"] = static_cast<double>(refetched) / static_cast<double>(state.iterations());
    state.counters["resume_requests"] = static_cast<double>(extraRequests) / static_cast<double>(state.iterations());
    // Restores the uncut route, so later users of the shared fixture get whole files.
    test::TestRoute whole;
    whole.body = f.bodies[0];
    f.server.SetRoute("/f0", whole);
}
BENCHMARK(BM_RefetchAfterCutHalfway)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace hk
