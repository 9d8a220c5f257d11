// A whole update run against a loopback server, with the real Linux services in a scratch folder:
// phases, texts and masks, the list's path rules, signatures, installers and stopping.

#include "common/CAppConfig.h"
#include "platform/CLinuxUpdatePlatform.h"
#include "platform/PendingOps.h"
#include "update/CCurlUpdateCtrl.h"
#include "update/CTestHttpServer.h"
#include "update/UpdatePaths.h"
#include "update/UpdateTestSupport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/stat.h>
#include <future>
#include <thread>

namespace hk {
namespace {

using test::CRecordingOwner;
using test::CScratchDir;
using test::CTestHttpServer;
using test::CTestSigner;
using test::FileExists;
using test::RandomBytes;
using test::ReadFile;
using test::TestRoute;

// Each row gives the input, whether it is accepted, the kind (0 for app, 1 for sys) and the
// relative part with forward slashes and a trailing slash. Matching of the word ignores case, and
// only a backslash may follow it.
TEST(UpdatePaths, SaveToAndFileNameRules) {
    struct Case {
        const char* saveTo;
        bool ok;
        int kind;
        const char* rel;
    } cases[] = {
        {"app", true, 0, ""},
        {"APP", true, 0, ""},
        {"sys", true, 1, ""},
        {"Sys\\sub", true, 1, "sub/"},
        {"sys\\sub\\deeper\\", true, 1, "sub/deeper/"},
        {"app\\", true, 0, ""},
        {"bin\\x", false, 0, ""},
        {"system", false, 0, ""},
        {"sys/sub", false, 0, ""},          // the separator after the word is a backslash
        {"ap", false, 0, ""},
        {"", false, 0, ""},
        {"app\\..\\x", false, 0, ""},
        {"app\\sub\\..", false, 0, ""},
        {"sys\\sub/../..", false, 0, ""},
        {"sys\\\\etc", false, 0, ""},        // a root
        {"sys\\sub\\\\x", false, 0, ""},
        {"sys\\C:\\Windows", false, 0, ""},  // a drive
        {"app\\.", false, 0, ""},
    };
    for (const auto& c : cases) {
        // kind starts at -1 and is checked only for accepted rows.
        int kind = -1;
        std::string rel;
        EXPECT_EQ(SplitSaveTo(c.saveTo, &kind, &rel), c.ok) << c.saveTo;
        if (c.ok) {
            EXPECT_EQ(kind, c.kind) << c.saveTo;
            EXPECT_EQ(rel, c.rel) << c.saveTo;
        }
    }
    // Names like "..a" and "a..b" pass, so only the exact dot names are rejected, along with
    // separators and drive-like forms.
    for (const char* good : {"a.dat", "hourkeep", "..a", "a..b"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
    for (const char* bad : {"", "..", ".", "/etc/passwd", "sub/a", "sub\\a", "C:a", "..\\a"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

struct FileSpec {
    std::string name;
    std::string saveTo;
    std::string body;
    std::string signature = "valid";  // "valid", "foreign", "none" or a literal value
    int size = -1;                    // -1: the body's size
    TestRoute route = TestRoute();
};

class UpdateRun : public ::testing::Test {
protected:
    // tmp, sys and app in the scratch folder stand in for the temp root, system folder and program
    // folder. The pending list lives in app, and the settings carry the server base and the
    // signer's public key in hex.
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        for (const char* d : {"tmp", "sys", "app"}) ::mkdir((m_dir / d).c_str(), 0755);
        LinuxUpdatePaths paths;
        paths.tempRoot = m_dir / "tmp";
        paths.systemDir = m_dir / "sys";
        paths.programDir = m_dir / "app";
        paths.pendingList = PendingListPath(m_dir / "app");
        m_platform = std::make_unique<CLinuxUpdatePlatform>(paths);
        m_ctrl = std::make_unique<CCurlUpdateCtrl>(*m_platform, &m_owner,
                                                   UpdateSettings{m_server.BaseUrl(), m_signer.PublicHex()});
        m_ctrl->SetWorkerStartHook(nullptr);
        m_ctrl->SetProxySource(EnvironmentProxySource([](const char*) -> const char* { return nullptr; }));
        DownloadTimings t;
        t.nReaddDelayMs = 20;
        m_ctrl->SetTimings(t);
        m_temp = m_platform->TempDir();
    }

    // File N is served at /files/N. "foreign" signs with a new key pair, so the signature is well
    // formed but made with another key, and "none" leaves the field out.
    void Publish(const std::vector<FileSpec>& files) {
        Json::Value root;
        root["version"] = "V1.02";
        root["fileList"] = Json::Value(Json::arrayValue);
        int n = 0;
        for (const FileSpec& f : files) {
            const std::string path = "/files/" + std::to_string(n++);
            TestRoute route = f.route;
            route.body = f.body;
            m_server.SetRoute(path, route);
            Json::Value e;
            e["fileName"] = f.name;
            e["saveTo"] = f.saveTo;
            e["fileSize"] = f.size >= 0 ? f.size : static_cast<int>(f.body.size());
            e["url"] = m_server.BaseUrl() + path;
            if (f.signature == "valid")
                e["signature"] = m_signer.Sign(f.body);
            else if (f.signature == "foreign")
                e["signature"] = CTestSigner().Sign(f.body);
            else if (f.signature != "none")
                e["signature"] = f.signature;
            root["fileList"].append(e);
        }
        // The list is served at /device/versionInfo, which the run queries first.
        SetListReply(200, Json::FastWriter().write(root));
    }
    void SetListReply(int status, const std::string& body) {
        TestRoute r;
        r.status = status;
        r.body = body;
        m_server.SetRoute("/device/versionInfo", r);
    }
    // After the done report the phase can still be non-idle, so this waits until it is idle before
    // the next StartUpdate in a loop.
    void Run(const std::string& version = "V1.02") {
        m_ctrl->StartUpdate(version);
        ASSERT_TRUE(m_owner.WaitDone());
        while (m_ctrl->Phase() != kPhaseIdle) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<PendingOp> Pending() {
        std::vector<PendingOp> ops;
        // A missing list yields no operations.
        EXPECT_TRUE(ReadPendingOps(PendingListPath(m_dir / "app"), &ops));
        return ops;
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> out;
        for (const auto& s : m_owner.m_statuses)
            if (s.record.nMask & kMaskTitle) out.push_back(s.record.szTitle);
        return out;
    }
    const CRecordingOwner::Status& Last() { return m_owner.m_statuses.back(); }
    int FileRequests() {
        int n = 0;
        // Counts requests whose path begins with "/files/"; a true match adds 1.
        for (const auto& r : m_server.Requests()) n += r.path.rfind("/files/", 0) == 0;
        return n;
    }

    CTestHttpServer m_server;
    CScratchDir m_dir;
    CTestSigner m_signer;
    CRecordingOwner m_owner;
    std::unique_ptr<CLinuxUpdatePlatform> m_platform;
    std::unique_ptr<CCurlUpdateCtrl> m_ctrl;
    std::string m_temp;
};

TEST_F(UpdateRun, DownloadsChecksAndSchedulesEveryFile) {
    const std::string a = RandomBytes(300000, 1), b = "sub file";
    // Expected total is 300000 + 8 = 300008 bytes. b goes into the sub folder below sys.
    Publish({{"a.dat", "app", a}, {"b.dat", "sys\\sub", b}});
    Run();
    EXPECT_EQ(m_owner.m_nDonePhase, kPhaseFinished);
    EXPECT_EQ(m_owner.m_nDoneInstaller, 0);
    // The first request is the version query carrying the requested version.
    EXPECT_EQ(m_server.Requests().front().query, "clientType=VAROR&version=V1.02");

    // Downloaded into the staging folder (and set aside there for the start), scheduled in the
    // reverse of the reply's order.
    EXPECT_TRUE(FileExists(m_dir / "sys/sub"));
    const auto ops = Pending();
    ASSERT_EQ(ops.size(), 2u);
    // rfind at 0 tests for a prefix, since the scheduled source may carry a suffix after the
    // staging name.
    EXPECT_EQ(ops[0].from.rfind(m_temp + "sub/b.dat", 0), 0u);
    EXPECT_EQ(ReadFile(ops[0].from), b);
    EXPECT_EQ(ops[0].to, m_dir / "sys/sub/b.dat");
    EXPECT_EQ(ops[1].from.rfind(m_temp + "a.dat", 0), 0u);
    EXPECT_EQ(ReadFile(ops[1].from), a);
    EXPECT_EQ(ops[1].to, m_dir / "app/a.dat");

    // The first status comes from StartUpdate, then one title per step.
    ASSERT_FALSE(m_owner.m_statuses.empty());
    const auto& first = m_owner.m_statuses.front();
    EXPECT_EQ(first.nPhase, kPhaseIdle);
    EXPECT_EQ(first.record.nMask, 0x60);
    EXPECT_STREQ(first.record.szVersion, "V1.02");
    EXPECT_STREQ(first.record.szDetail, "开始下载...");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"检查版本信息...", "下载中...", "文件校验...", "版本下载成功"}));
    bool sawDownloadStart = false, sawFileDone = false;
    for (const auto& s : m_owner.m_statuses) {
        if (s.record.nMask == 0xBF) {
            sawDownloadStart = true;
            EXPECT_EQ(s.nPhase, kPhaseDownload);
            EXPECT_EQ(s.record.nFileCount, 2);
            EXPECT_EQ(s.record.nTotalBytes, static_cast<int>(a.size() + b.size()));
        }
        if (s.record.nMask == 0x2C && std::string(s.record.szDetail) == "文件 a.dat 下载成功.") sawFileDone = true;
    }
    EXPECT_TRUE(sawDownloadStart);
    EXPECT_TRUE(sawFileDone);
    EXPECT_EQ(Last().nPhase, kPhaseReplaced);
    EXPECT_EQ(Last().record.nMask, 0x30);
    EXPECT_STREQ(Last().record.szDetail, "下载完成.(0)");
    EXPECT_EQ(Last().record.nFilesDone, 2);
    // The last byte report equals the total of both files.
    EXPECT_EQ(m_owner.m_nLastBytes, static_cast<int>(a.size() + b.size()));

    // At the next start the files take their places.
    EXPECT_TRUE(ApplyPendingOps(PendingListPath(m_dir / "app")));
    EXPECT_EQ(ReadFile(m_dir / "app/a.dat"), a);
    EXPECT_EQ(ReadFile(m_dir / "sys/sub/b.dat"), b);
}

TEST_F(UpdateRun, ListsWithAForbiddenPlaceFailWholly) {
    const std::vector<std::vector<FileSpec>> lists = {
        {{"a.dat", "app", "a"}, {"b.dat", "bin\\x", "b"}},
        {{"..", "app", "a"}},
        {{"a.dat", "app", "a"}, {"b.dat", "app\\..\\..\\etc", "b"}},
        {{"passwd", "sys\\\\etc", "b"}},
        {{"a.dat", "sys\\C:\\Windows", "b"}},
        {{"/etc/passwd", "app", "a"}},
        {{"sub/../../a.dat", "app", "a"}},
        {{"", "bin", "a"}},  // the place is checked before an empty name ends the list
    };
    // Statuses and the done count are reset so WaitDone waits for this run, not the previous one.
    for (const auto& list : lists) {
        SCOPED_TRACE(list.back().name + " in " + list.back().saveTo);
        m_owner.m_statuses.clear();
        m_owner.m_nDoneCount = 0;
        Publish(list);
        Run();
        EXPECT_EQ(m_owner.m_nDonePhase, kPhaseFailed);
        bool sawListFailure = false;
        for (const auto& s : m_owner.m_statuses)
            if (s.nPhase == kPhaseList && s.record.nMask == 0x23)
                sawListFailure = std::string(s.record.szDetail) == "没有文件需要下载.(0)";
        EXPECT_TRUE(sawListFailure);
        EXPECT_STREQ(Last().record.szTitle, "升级发生错误");
        EXPECT_STREQ(Last().record.szDetail, "升级异常中止.(0)");
    }
    // Across all eight runs, no file was requested and nothing was scheduled, and "etc" never
    // appeared.
    EXPECT_EQ(FileRequests(), 0);
    EXPECT_TRUE(Pending().empty());
    EXPECT_FALSE(FileExists(m_dir / "etc"));
}

TEST_F(UpdateRun, EmptyFileNameDropsItselfAndLaterEntries) {
    // The empty name ends the list there, so c.dat is dropped although it follows. Only one file
    // request is made.
    Publish({{"a.dat", "app", "a"}, {"", "app", "x"}, {"c.dat", "app", "c"}});
    Run();
    EXPECT_EQ(m_owner.m_nDonePhase, kPhaseFinished);
    const auto ops = Pending();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].to, m_dir / "app/a.dat");
    EXPECT_EQ(FileRequests(), 1);
}

TEST_F(UpdateRun, FileListFailures) {
    struct Case {
        int status;
        std::string body;
        const char* detail;     // of "版本信息查询失败"
        const char* lastDetail;
    } cases[] = {
        {200, R"({"version":"V1.02","fileList":[]})", "解析错误.", "升级异常中止.(1002)"},
        {200, R"({"version":"V1.02"})", "", "升级异常中止.(0)"},
        {200, "not json", "解析错误.", "升级异常中止.(1002)"},
        {404, "", "HTTP 返回错误 (404).", "升级异常中止.(1005)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        m_owner.m_statuses.clear();
        m_owner.m_nDoneCount = 0;
        SetListReply(c.status, c.body);
        Run();
        EXPECT_EQ(m_owner.m_nDonePhase, kPhaseFailed);
        const auto titles = Titles();
        EXPECT_EQ(titles, (std::vector<std::string>{"检查版本信息...", "版本信息查询失败", "升级发生错误"}));
        // The second-to-last status is the query failure.
        const auto& failed = m_owner.m_statuses[m_owner.m_statuses.size() - 2];
        EXPECT_EQ(failed.nPhase, kPhaseQuery);
        EXPECT_STREQ(failed.record.szDetail, c.detail);
        EXPECT_STREQ(Last().record.szDetail, c.lastDetail);
        EXPECT_EQ(Last().nPhase, kPhaseFailed);
    }
    // An unreachable server: the libcurl code.
    CCurlUpdateCtrl unreachable(*m_platform, &m_owner,
                                UpdateSettings{"http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()), ""});
    // The unreachable server uses a refusing port and an empty key. The detail carries libcurl's
    // code 7, a failed connect.
    unreachable.SetWorkerStartHook(nullptr);
    unreachable.SetProxySource(EnvironmentProxySource([](const char*) -> const char* { return nullptr; }));
    m_owner.m_nDoneCount = 0;
    unreachable.StartUpdate("V1.02");
    ASSERT_TRUE(m_owner.WaitDone());
    EXPECT_STREQ(m_owner.m_statuses[m_owner.m_statuses.size() - 2].record.szDetail, "HTTP 请求失败.(7)");
}

TEST(UpdateSettings, FromTheProgramSettings) {
    CAppConfig config;
    // Both trailing slashes are removed from the base.
    config.Set(CAppConfig::kUpdateServer, "http://update.example.org//");
    config.Set(CAppConfig::kSigningKey, "ab01");
    const UpdateSettings s = UpdateSettingsFromConfig(config);
    EXPECT_EQ(s.serverBase, "http://update.example.org");  // paths are appended with their own '/'
    EXPECT_EQ(s.signingKeyHex, "ab01");
}

TEST_F(UpdateRun, BadSignatureSchedulesAndStartsNothing) {
    // Four bad forms: another key's signature, none, text that is not base64, and a well-formed
    // base64 string.
    for (const char* sig : {"foreign", "none", "!!not base64!!", "c2hvcnQ="}) {
        SCOPED_TRACE(sig);
        m_owner.m_statuses.clear();
        m_owner.m_nDoneCount = 0;
        FileSpec bad{"b.dll", "app", "library"};
        bad.signature = sig;
        // setup.run would create the "ran" marker if started. The 100 ms sleep at the end gives a
        // wrongly started script time to do so.
        Publish({{"a.dat", "app", "data"}, bad, {"setup.run", "app", "#!/bin/sh\ntouch " + (m_dir / "ran") + "\n"}});
        Run();
        EXPECT_EQ(m_owner.m_nDonePhase, kPhaseFailed);
        EXPECT_EQ(m_owner.m_nDoneInstaller, 0);
        EXPECT_EQ(Titles(), (std::vector<std::string>{"检查版本信息...", "下载中...", "文件校验...", "本地文件更新失败",
                                                      "升级发生错误"}));
        EXPECT_TRUE(Pending().empty());
        EXPECT_EQ(ReadFile(m_temp + "b.dll"), "library");  // the downloads stay where they are
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(FileExists(m_dir / "ran"));
}

// A run scheduled, no restart yet, then another run writes the same staging paths and fails its
// check (or is stopped, or cut). The next start must still install what was checked.
TEST_F(UpdateRun, ScheduledFilesAreKeptFromALaterRun) {
    // The first run schedules "checked". The second writes "forged" to the same staging name and
    // fails its check, yet applying still installs the set-aside "checked".
    Publish({{"a.dat", "app", "checked"}});
    Run();
    ASSERT_EQ(m_owner.m_nDonePhase, kPhaseFinished);
    m_owner.m_nDoneCount = 0;
    FileSpec forged{"a.dat", "app", "forged"};
    forged.signature = "foreign";
    Publish({forged});
    Run();
    ASSERT_EQ(m_owner.m_nDonePhase, kPhaseFailed);
    EXPECT_EQ(ReadFile(m_temp + "a.dat"), "forged");
    EXPECT_TRUE(ApplyPendingOps(PendingListPath(m_dir / "app")));
    EXPECT_EQ(ReadFile(m_dir / "app/a.dat"), "checked");
}

TEST_F(UpdateRun, InstallerIsStartedNotMoved) {
    const std::string marker = m_dir / "installer-ran";
    // The script writes its argument count, so "0\n" means it was started with no arguments. The
    // marker is polled for up to 200 × 10 ms, because the installer runs asynchronously.
    Publish({{"a.dat", "app", "data"}, {"setup.run", "app", "#!/bin/sh\necho \"$#\" > " + marker + "\n"}});
    Run();
    EXPECT_EQ(m_owner.m_nDonePhase, kPhaseFinished);
    EXPECT_EQ(m_owner.m_nDoneInstaller, 1);
    const auto ops = Pending();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].to, m_dir / "app/a.dat");
    for (int i = 0; i < 200 && ReadFile(marker).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(marker), "0\n");  // started without arguments
}

TEST_F(UpdateRun, MoreBytesThanListedCountOnce) {
    const std::string body = RandomBytes(20000, 9);
    FileSpec f{"big.dat", "app", body};
    // The listed size is 1000 but 20000 bytes arrive. The file must count once, and its whole body
    // is kept.
    f.size = 1000;
    Publish({f});
    Run();
    EXPECT_EQ(m_owner.m_nDonePhase, kPhaseFinished);
    EXPECT_EQ(Last().record.nFilesDone, 1);
    const auto ops = Pending();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_TRUE(ReadFile(ops[0].from) == body);
}

TEST_F(UpdateRun, StopDuringDownloadEndsStoppedWith1008) {
    // 2 MiB at 4096 bytes per 50 ms is roughly 25 s, so the stop, 200 ms into the download phase,
    // must end the run within 2000 ms.
    FileSpec slow{"slow.dat", "app", RandomBytes(2 << 20, 10)};
    slow.route.chunkBytes = 4096;
    slow.route.chunkDelayMs = 50;
    Publish({{"a.dat", "app", "quick"}, slow});
    m_ctrl->StartUpdate("V1.02");
    while (m_ctrl->Phase() != kPhaseDownload) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto stopped = std::chrono::steady_clock::now();
    m_ctrl->RequestStop();
    ASSERT_TRUE(m_owner.WaitDone());
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped).count(),
              2000);
    EXPECT_EQ(m_owner.m_nDonePhase, kPhaseStopped);
    EXPECT_STREQ(Last().record.szTitle, "停止升级");
    EXPECT_STREQ(Last().record.szDetail, "停止升级.(1008)");
    EXPECT_TRUE(Pending().empty());
}

// The worker may be slow to get its first time slice (it runs at the lowest priority). Until then
// the run must already count as active, so a stop in that gap is not lost.
TEST_F(UpdateRun, StopBeforeTheWorkerRunsIsNotLost) {
    Publish({{"a.dat", "app", "data"}});
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The hook holds the worker until the promise is set, which opens the gap between StartUpdate
    // and the worker's first step.
    m_ctrl->SetWorkerStartHook([released] { released.wait(); });
    m_ctrl->StartUpdate("V1.02");
    ASSERT_NE(m_ctrl->Phase(), kPhaseIdle);  // (leaving drops the promise, which frees the worker)
    m_ctrl->StartUpdate("V1.03");  // a second start is ignored, and returns at once
    m_ctrl->RequestStop();
    release.set_value();
    ASSERT_TRUE(m_owner.WaitDone());
    EXPECT_EQ(m_owner.m_nDonePhase, kPhaseStopped);
    EXPECT_STREQ(Last().record.szDetail, "停止升级.(1008)");
    // The query still carries V1.02, which shows the second start changed nothing.
    EXPECT_EQ(m_server.Requests().front().query, "clientType=VAROR&version=V1.02");
    EXPECT_TRUE(Pending().empty());
}

}  // namespace
}  // namespace hk
