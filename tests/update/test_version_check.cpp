// The version check against a loopback server: every outcome of WM_VERSION_RESULT, the request
// it sends, the busy rule and the proxy the transfer really uses.

#include "update/CCurlVersionCtrl.h"
#include "update/CTestHttpServer.h"
#include "update/UpdateTestSupport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace hk {
namespace {

using test::CRecordingOwner;
using test::CTestHttpServer;
using test::TestRoute;

// Same map-backed environment as in the proxy tests, so a check never sees the process's own proxy
// variables unless a test sets them.
ProxySource EnvSource(std::map<std::string, std::string> env) {
    return EnvironmentProxySource([env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

// Each test gets a fresh loopback server, and the ASSERT in SetUp stops the test if the server
// cannot start.
class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Start()); }

    // Runs one check against `base` and returns its single result.
    CRecordingOwner::VersionResult Check(const std::string& base, ProxySource proxy = EnvSource({}),
                                         long timeoutSec = 10) {
        // The default EnvSource({}) keeps the process environment out of the proxy choice, and
        // timeoutSec lets a test force a short transfer limit.
        CCurlVersionCtrl ctrl(base, timeoutSec);
        ctrl.SetWorkerStartHook(nullptr);
        ctrl.SetProxySource(std::move(proxy));
        CRecordingOwner owner;
        ctrl.SetNotify(&owner);
        ctrl.StartVersionCheck("V1.01");
        // After the result arrives the loop waits for IsBusy to clear, so the local controller and
        // owner go out of scope only after the check has finished.
        EXPECT_TRUE(owner.WaitVersionResults(1));
        while (ctrl.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(owner.m_versions.size(), 1u);
        // at(0) throws instead of reading past an empty vector if no result was posted; the result
        // is moved out because the owner dies on return.
        return std::move(owner.m_versions.at(0));
    }

    CTestHttpServer m_server;
};

// Class 0 means a parsed reply. Class 1 covers a status other than 200 (nCode holds the status),
// an empty 200 body (nCode 200) and a body that does not parse (nCode 0). The 40-character version
// comes back as its first 31 characters.
TEST_F(VersionCheck, ResultTable) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        int nClass;
        int nCode;
        const char* version;  // class 0 only
        int online;
    } cases[] = {
        {"new version online", 200, R"({"version":"V1.02","online":"y"})", 0, 0, "V1.02", 1},
        {"empty object", 200, "{}", 0, 0, "", 0},
        {"not online", 200, R"({"version":"V1.02","online":"N"})", 0, 0, "V1.02", 0},
        {"40-character version", 200, "{\"version\":\"" + std::string(40, '9') + "\"}", 0, 0,
         "9999999999999999999999999999999", 0},
        {"error status", 404, "missing", 1, 404, nullptr, 0},
        {"server error", 500, "{}", 1, 500, nullptr, 0},
        {"empty body", 200, "", 1, 200, nullptr, 0},
        {"number as version", 200, R"({"version":1.02})", 1, 0, nullptr, 0},
        {"not JSON", 200, "<html>", 1, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRoute route;
        route.status = c.status;
        route.body = c.body;
        m_server.SetRoute("/device/version", route);
        const auto r = Check(m_server.BaseUrl());
        EXPECT_EQ(r.nClass, c.nClass);
        EXPECT_EQ(r.nCode, c.nCode);
        // A reply is attached exactly when the class is 0.
        ASSERT_EQ(r.pReply != nullptr, c.nClass == 0);
        if (r.pReply) {
            EXPECT_STREQ(r.pReply->szVersion, c.version);
            EXPECT_EQ(r.pReply->nOnline, c.online);
        }
    }
    // Every case sends the same request, so the last one stands for all: clientType is fixed and
    // currentVersion is the text given to StartVersionCheck.
    const auto req = m_server.Requests().back();
    EXPECT_EQ(req.path, "/device/version");
    EXPECT_EQ(req.query, "clientType=VAROR&currentVersion=V1.01");
    EXPECT_EQ(req.userAgent, "libcurl-agent/1.0");
}

// Transfer failures carry the libcurl code: a closed port gives CURLE_COULDNT_CONNECT, and a 3000
// ms delay against a 1 second limit gives CURLE_OPERATION_TIMEDOUT.
TEST_F(VersionCheck, TransferFailuresAreClassTwo) {
    const auto refused = Check("http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()));
    EXPECT_EQ(refused.nClass, 2);
    EXPECT_EQ(refused.nCode, CURLE_COULDNT_CONNECT);

    TestRoute slow;
    slow.delayMs = 3000;
    slow.body = "{}";
    m_server.SetRoute("/device/version", slow);
    const auto timedOut = Check(m_server.BaseUrl(), EnvSource({}), 1);
    EXPECT_EQ(timedOut.nClass, 2);
    EXPECT_EQ(timedOut.nCode, CURLE_OPERATION_TIMEDOUT);
}

// With no easy handle the check still posts one result, class 2 with kErrNoHandle, and no request
// reaches the server.
TEST_F(VersionCheck, NoHandleIsClassTwoWith1001) {
    class CNoHandle : public CCurlVersionCtrl {
    public:
        using CCurlVersionCtrl::CCurlVersionCtrl;
        void* NewEasyHandle() override { return nullptr; }
    } ctrl(m_server.BaseUrl());
    ctrl.SetWorkerStartHook(nullptr);
    CRecordingOwner owner;
    ctrl.SetNotify(&owner);
    ctrl.StartVersionCheck("V1.01");
    ASSERT_TRUE(owner.WaitVersionResults(1));
    EXPECT_EQ(owner.m_versions[0].nClass, 2);
    EXPECT_EQ(owner.m_versions[0].nCode, kErrNoHandle);
    EXPECT_TRUE(m_server.Requests().empty());
    while (ctrl.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(VersionCheck, SecondStartWhileBusyPostsOneResult) {
    TestRoute slow;
    // The 300 ms delay keeps the first check busy when the second start arrives.
    slow.delayMs = 300;
    slow.body = R"({"version":"V1.02"})";
    m_server.SetRoute("/device/version", slow);
    CCurlVersionCtrl ctrl(m_server.BaseUrl());
    ctrl.SetWorkerStartHook(nullptr);
    ctrl.SetProxySource(EnvSource({}));
    CRecordingOwner owner;
    ctrl.SetNotify(&owner);
    ctrl.StartVersionCheck("V1.01");
    EXPECT_TRUE(ctrl.IsBusy());
    ctrl.StartVersionCheck("V1.01");
    ASSERT_TRUE(owner.WaitVersionResults(1));
    while (ctrl.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The start made while busy is dropped: one result and one request.
    EXPECT_EQ(owner.m_versions.size(), 1u);
    EXPECT_EQ(m_server.RequestCount("/device/version"), 1);
    // Once idle, a new start checks again.
    ctrl.StartVersionCheck("V 1&2");
    ASSERT_TRUE(owner.WaitVersionResults(2));
    // The space becomes %20 and the ampersand %26, so the version cannot break the query into
    // extra fields.
    EXPECT_EQ(m_server.Requests().back().query, "clientType=VAROR&currentVersion=V%201%262");
}

TEST_F(VersionCheck, UsesTheSessionProxyAndItsBypass) {
    // Through the proxy: the loopback server plays the proxy for a host that does not exist.
    TestRoute viaProxy;
    viaProxy.body = R"({"version":"V9"})";
    // The route is keyed by the absolute URL because a request sent through an HTTP proxy names
    // the full URL, which is how the loopback server acting as proxy sees it.
    m_server.SetRoute("http://update.invalid/device/version", viaProxy);
    const std::string proxy = "http://127.0.0.1:" + std::to_string(m_server.Port());
    const auto r = Check("http://update.invalid", EnvSource({{"http_proxy", proxy}}));
    ASSERT_EQ(r.nClass, 0);
    EXPECT_STREQ(r.pReply->szVersion, "V9");

    // Bypassed: direct to the server although the proxy refuses connections.
    TestRoute direct;
    direct.body = R"({"version":"V8"})";
    m_server.SetRoute("/device/version", direct);
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort());
    // The answer can only arrive directly, since any attempt through the closed port would fail to
    // connect.
    const auto d = Check(m_server.BaseUrl(), EnvSource({{"http_proxy", deadProxy}, {"no_proxy", "127.0.0.1"}}));
    ASSERT_EQ(d.nClass, 0);
    EXPECT_STREQ(d.pReply->szVersion, "V8");

    // No proxy chosen means none at all: libcurl must not pick one from the process itself.
    ::setenv("http_proxy", deadProxy.c_str(), 1);
    // The process now sets http_proxy to a dead proxy; success shows the transfer ignored it when
    // the source chose none.
    const auto n = Check(m_server.BaseUrl(), EnvSource({}));
    ::unsetenv("http_proxy");
    EXPECT_EQ(n.nClass, 0);
}

}  // namespace
}  // namespace hk
