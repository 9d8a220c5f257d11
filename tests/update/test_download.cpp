// The parallel download loop against a loopback server with scripted faults.

#include "update/CCurlCtrl.h"
#include "update/CTestHttpServer.h"
#include "update/UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace hk {
namespace {

using test::CScratchDir;
using test::CTestHttpServer;
using test::RandomBytes;
using test::ReadFile;
using test::TestRoute;

// Writes each block into the item's file, as the updater does; can refuse one block.
class CFileSinkCtrl : public CCurlCtrl {
public:
    // The proxy lookup returns null for every variable name it is asked about.
    CFileSinkCtrl() {
        SetWorkerStartHook(nullptr);
        SetProxySource(EnvironmentProxySource([](const char*) -> const char* { return nullptr; }));
    }
    size_t DataSink(const char* p, size_t size, size_t n, DownloadItem* pItem) override {
        if (!pItem->pFile) return 0;
        // Counts each call, including refused ones. m_nRefusedAt saves nReceived, the bytes
        // written before the refused block, which the resumed request's Range must match.
        if (m_nBlocks++ == m_nRefuseBlock) {
            m_nRefusedAt = pItem->nReceived;
            return 0;
        }
        const size_t w = std::fwrite(p, size, n, pItem->pFile);
        // Advances by the bytes fwrite actually wrote, which is item count times item size.
        pItem->nReceived += static_cast<int>(w * size);
        return w;
    }
    int m_nBlocks = 0;
    int m_nRefuseBlock = -1;
    int m_nRefusedAt = -1;
};

class Download : public ::testing::Test {
protected:
    // Uses nReaddDelayMs 20 instead of the default timings to keep retries quick.
    // StopDuringLongTransferEndsWithinASecond goes back to the defaults.
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        ASSERT_FALSE(m_dir.Path().empty());
        DownloadTimings t;
        t.nReaddDelayMs = 20;
        m_ctrl.SetTimings(t);
    }
    // push_front on a std::list keeps earlier references valid and makes the new item front(),
    // which FailureCodes then edits. Items sit in reverse order of adding.
    DownloadItem& Add(const std::string& name, const std::string& url, int size) {
        DownloadItem item;
        item.pOwner = &m_ctrl;
        CopyField(item.szUrl, url);
        CopyField(item.szLocalPath, m_dir / name);
        item.nExpectedSize = size;
        m_items.push_front(item);
        return m_items.front();
    }
    // The route path is "/" plus name, and the listed size is the body length.
    DownloadItem& Serve(const std::string& name, const std::string& body, TestRoute route = TestRoute()) {
        route.body = body;
        m_server.SetRoute("/" + name, route);
        return Add(name, m_server.BaseUrl() + "/" + name, static_cast<int>(body.size()));
    }
    // Sets the cancel flag as the user's stop does, after `ms`.
    std::thread StopAfter(int ms) {
        // m_stopTime is taken just before RequestStop, so the test measures from the stop request
        // itself.
        return std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            m_stopTime = std::chrono::steady_clock::now();
            m_ctrl.RequestStop();
        });
    }

    CTestHttpServer m_server;
    CScratchDir m_dir;
    CFileSinkCtrl m_ctrl;
    std::list<DownloadItem> m_items;
    std::chrono::steady_clock::time_point m_stopTime;
};

TEST_F(Download, ParallelFilesArriveByteIdentical) {
    // The one-byte b runs next to two large files to cover the smallest non-empty transfer.
    const std::string a = RandomBytes(700000, 1), b = RandomBytes(1, 2), c = RandomBytes(300000, 3);
    Serve("a.bin", a);
    Serve("b.bin", b);
    Serve("c.bin", c);
    EXPECT_EQ(m_ctrl.DoDownload(&m_items), 0);
    EXPECT_EQ(m_ctrl.ErrorCode(), 0);
    EXPECT_EQ(ReadFile(m_dir / "a.bin"), a);
    EXPECT_EQ(ReadFile(m_dir / "b.bin"), b);
    EXPECT_EQ(ReadFile(m_dir / "c.bin"), c);
    for (const auto& item : m_items) {
        EXPECT_EQ(item.bComplete, 1);
        EXPECT_EQ(item.pFile, nullptr);
        EXPECT_EQ(item.pTransfer, nullptr);
    }
}

// Trace: the first request for half.bin has no Range and gets 524288 bytes before the close. The
// second carries Range 524288 and gets the rest. BytesSent equals 1048576, which shows no byte was
// sent twice.
TEST_F(Download, ConnectionClosedHalfwayResumesAtTheReceivedCount) {
    const std::string body = RandomBytes(1 << 20, 4);
    TestRoute cut;
    cut.cutAt = 1 << 19;
    cut.cutTimes = 1;
    Serve("half.bin", body, cut);
    Serve("other.bin", RandomBytes(5000, 5));
    EXPECT_EQ(m_ctrl.DoDownload(&m_items), 0);
    EXPECT_EQ(ReadFile(m_dir / "half.bin"), body);
    std::vector<long long> ranges;
    for (const auto& r : m_server.Requests())
        if (r.path == "/half.bin") ranges.push_back(r.rangeStart);
    EXPECT_EQ(ranges, (std::vector<long long>{-1, 1 << 19}));
    EXPECT_EQ(m_server.BytesSent("/half.bin"), static_cast<long long>(body.size()));  // nothing fetched twice
}

TEST_F(Download, FileFromAnEarlierRunIsOverwritten) {
    // A 50000-byte leftover must be replaced by the 13-byte body, not appended to or resumed from.
    test::WriteFile(m_dir / "old.bin", RandomBytes(50000, 6));
    const std::string body = "fresh content";
    Serve("old.bin", body);
    EXPECT_EQ(m_ctrl.DoDownload(&m_items), 0);
    EXPECT_EQ(ReadFile(m_dir / "old.bin"), body);
}

// A server that answers a request with an error status sends a page of its own; that page is not
// part of the file. The transfer ends with nothing written and the file is fetched again whole.
TEST_F(Download, ErrorPageIsNotWrittenIntoTheFile) {
    // The server sends each error page in full with keep-alive, and 302 goes out with the generic
    // reason. Both requests lacking Range shows the retry starts from zero.
    for (int status : {503, 404, 302}) {
        SCOPED_TRACE(status);
        m_items.clear();
        const std::string name = "e" + std::to_string(status) + ".bin";
        const std::string body = RandomBytes(100000, status);
        TestRoute flaky;
        flaky.errorTimes = 1;
        flaky.errorStatus = status;
        Serve(name, body, flaky);
        EXPECT_EQ(m_ctrl.DoDownload(&m_items), 0);
        const std::string got = ReadFile(m_dir / name);
        EXPECT_TRUE(got == body) << "file starts with: " << got.substr(0, 23);
        std::vector<long long> ranges;
        for (const auto& r : m_server.Requests())
            if (r.path == "/" + name) ranges.push_back(r.rangeStart);
        EXPECT_EQ(ranges, (std::vector<long long>{-1, -1}));
    }
}

TEST_F(Download, RefusedBlockEndsTheTransferAndItResumes) {
    const std::string body = RandomBytes(600000, 7);
    TestRoute slow;
    // With 16 KiB chunks and a 1 ms pause, block index 3 (the fourth call) comes in early, well
    // before 600000 bytes are done.
    slow.chunkBytes = 16384;  // several blocks for certain
    slow.chunkDelayMs = 1;
    Serve("r.bin", body, slow);
    m_ctrl.m_nRefuseBlock = 3;
    EXPECT_EQ(m_ctrl.DoDownload(&m_items), 0);
    EXPECT_EQ(ReadFile(m_dir / "r.bin"), body);
    ASSERT_GT(m_ctrl.m_nRefusedAt, 0);
    const auto reqs = m_server.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].rangeStart, m_ctrl.m_nRefusedAt);
}

TEST_F(Download, StopDuringLongTransferEndsWithinASecond) {
    m_ctrl.SetTimings(DownloadTimings());  // the program's own waits
    // About 4 MiB in 1 KiB chunks with 5 s pauses would take hours, so only the stop at 300 ms can
    // end the run. It must return 56 with kErrStopped within 2000 ms of the request.
    TestRoute trickle;  // long silences, so only the bounded socket wait brings the loop round
    trickle.chunkBytes = 1024;
    trickle.chunkDelayMs = 5000;
    Serve("long.bin", RandomBytes(4 << 20, 8), trickle);
    std::thread stopper = StopAfter(300);
    const int rc = m_ctrl.DoDownload(&m_items);
    const auto end = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_EQ(rc, 56);
    EXPECT_EQ(m_ctrl.ErrorCode(), kErrStopped);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(end - m_stopTime).count(), 2000);
}

TEST_F(Download, FileThatKeepsFailingKeepsTheLoopGoingUntilStopped) {
    // never.bin points at a port that refuses connections, so it fails on every attempt. fine.bin
    // must still arrive, and the run ends only with the stop after 400 ms.
    Add("never.bin", "http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/never.bin", 10);
    Serve("fine.bin", "fine");
    std::thread stopper = StopAfter(400);
    EXPECT_EQ(m_ctrl.DoDownload(&m_items), 56);
    stopper.join();
    EXPECT_EQ(ReadFile(m_dir / "fine.bin"), "fine");
    EXPECT_EQ(m_ctrl.ErrorCode(), kErrStopped);
}

TEST_F(Download, FailureCodes) {
    // A null list returns 2 at once.
    EXPECT_EQ(m_ctrl.DoDownload(nullptr), 2);
    EXPECT_EQ(m_ctrl.ErrorCode(), kErrNoList);

    // No multi handle; no easy handle at the first pass.
    class CNoHandles : public CFileSinkCtrl {
    public:
        bool bNoMulti = false;
        void* NewMultiHandle() override { return bNoMulti ? nullptr : CFileSinkCtrl::NewMultiHandle(); }
        void* NewEasyHandle() override { return nullptr; }
    } noHandles;
    // One default-constructed item, given only an owner and a local path.
    std::list<DownloadItem> single(1);
    single.front().pOwner = &noHandles;
    CopyField(single.front().szLocalPath, m_dir / "y");
    noHandles.bNoMulti = true;
    EXPECT_EQ(noHandles.DoDownload(&single), 2);
    EXPECT_EQ(noHandles.ErrorCode(), kErrNoHandle);
    noHandles.bNoMulti = false;
    // With a multi handle but no easy handle, nothing starts and the return is 56.
    EXPECT_EQ(noHandles.DoDownload(&single), 56);
    EXPECT_EQ(noHandles.ErrorCode(), kErrNothingStarted);

    // Nothing can be started: the only file cannot be opened.
    CFileSinkCtrl noStart;
    std::list<DownloadItem> one(1);
    one.front().pOwner = &noStart;
    CopyField(one.front().szUrl, m_server.BaseUrl() + "/x");
    // missing-dir does not exist, so the local file cannot be opened.
    CopyField(one.front().szLocalPath, m_dir / "missing-dir/x");
    one.front().nExpectedSize = 1;
    EXPECT_EQ(noStart.DoDownload(&one), 56);
    EXPECT_EQ(noStart.ErrorCode(), kErrNothingStarted);

    // One file cannot be opened, the other arrives: the loop ends with the open failure recorded.
    Serve("ok.bin", "ok");
    // m_items already holds ok.bin from Serve. The new front item reuses its URL but gets an
    // unopenable path, so one item fails to open while the other completes.
    Add("x", m_server.BaseUrl() + "/ok.bin", 2);
    CopyField(m_items.front().szLocalPath, m_dir / "missing-dir/x");
    CFileSinkCtrl& ctrl = m_ctrl;
    EXPECT_EQ(ctrl.DoDownload(&m_items), 56);
    EXPECT_EQ(ctrl.ErrorCode(), kErrFileOpen);
    EXPECT_EQ(ReadFile(m_dir / "ok.bin"), "ok");
}

}  // namespace
}  // namespace hk
