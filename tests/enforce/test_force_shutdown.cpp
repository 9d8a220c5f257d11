// The forced shutdown against a stand-in logind on a private D-Bus daemon that the test starts.
// The stand-in only records the calls; nothing reaches the machine's own logind.

#include "enforce/CForceShutdown.h"
#include "enforce/CNetworkSwitch.h"
#include "platform/linux/logind/CLogindPowerControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace hk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// logind's manager object as far as the shutdown uses it.
class CLogindStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Every later Can* call returns this string, which lets the tests give answers other than yes.
    void SetAnswer(const QString& answer) {
        QMutexLocker lock(&m_mutex);
        m_answer = answer;
    }
    QStringList Calls() {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    void Clear() {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }

public slots:
    // Both Can* calls return m_answer; the actions record their interactive flag as text, so tests
    // can match entries such as PowerOff(false).
    QString CanPowerOff() { return Record("CanPowerOff"); }
    QString CanReboot() { return Record("CanReboot"); }
    void PowerOff(bool interactive) { Record(QStringLiteral("PowerOff(%1)").arg(interactive ? "true" : "false")); }
    void Reboot(bool interactive) { Record(QStringLiteral("Reboot(%1)").arg(interactive ? "true" : "false")); }

private:
    // Appending the call and reading the answer happen under one lock.
    QString Record(const QString& call) {
        QMutexLocker lock(&m_mutex);
        m_calls << call;
        return m_answer;
    }
    QMutex m_mutex;
    QString m_answer = "yes";
    QStringList m_calls;
};

// A private bus daemon with the stand-in served from its own thread, so the blocking calls of the
// code under test can be answered.
class ForceShutdownTest : public ::testing::Test {
protected:
    // Writes a bus configuration that listens on a socket in the temporary folder and allows every
    // send and ownership, then starts dbus-daemon and reads the address it prints.
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        const QString config = s_dir->filePath("bus.conf");
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral(
                    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>\n"
                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                    .arg(s_dir->filePath("bus"))
                    .toUtf8());
        f.close();
        s_daemon = new QProcess;
        s_daemon->start("dbus-daemon", {"--config-file=" + config, "--print-address", "--nofork"});
        // If the daemon does not start or print within 5 s, s_address stays empty and SetUp skips
        // every test.
        if (!s_daemon->waitForStarted(5000) || !s_daemon->waitForReadyRead(5000)) return;
        s_address = QString::fromUtf8(s_daemon->readLine()).trimmed();

        s_thread = new QThread;
        s_thread->start();
        s_logind = new CLogindStandIn;
        s_logind->moveToThread(s_thread);
        // The connection is named standin so tests and TearDownTestSuite can reach it again by
        // name.
        QDBusConnection bus = QDBusConnection::connectToBus(s_address, "standin");
        bus.registerObject("/org/freedesktop/login1", s_logind, QDBusConnection::ExportAllSlots);
        bus.registerService("org.freedesktop.login1");
    }
    // The connection is dropped and the thread stopped before the object that lives in that thread
    // is deleted; the daemon is killed last.
    static void TearDownTestSuite() {
        QDBusConnection::disconnectFromBus("standin");
        if (s_thread) {
            s_thread->quit();
            s_thread->wait();
        }
        delete s_logind;
        delete s_thread;
        if (s_daemon) {
            s_daemon->kill();  // our own child
            s_daemon->waitForFinished(5000);
        }
        delete s_daemon;
        delete s_dir;
    }
    void SetUp() override {
        if (s_address.isEmpty()) GTEST_SKIP() << "could not start a private dbus-daemon";
        // Clears the recorded calls so each test sees only its own.
        s_logind->Clear();
    }

    struct Message {
        std::string text, caption;
        unsigned type;
    };
    std::vector<Message> m_messages;
    CForceShutdown::MessageFn Collect() {
        // Each message is appended as given, so tests can check its text, caption and type.
        return [this](const std::string& t, const std::string& c, unsigned type) { m_messages.push_back({t, c, type}); };
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QProcess* s_daemon = nullptr;
    static inline QString s_address;
    static inline QThread* s_thread = nullptr;
    static inline CLogindStandIn* s_logind = nullptr;
};

// A table with one disableable PCI net device, where every read succeeds; m_nLists shows whether a
// switching run got as far as listing devices.
class CCountingDevices : public INetDeviceTable {
public:
    int m_nLists = 0;
    bool ListDevices(std::vector<std::string>& ids) override {
        ++m_nLists;
        ids = {"eth0"};
        return true;
    }
    bool ReadStatus(const std::string&, NetDeviceStatus& s) override { s = {DN_DISABLEABLE, 0}; return true; }
    bool ReadClass(const std::string&, std::string& c) override { c = "Net"; return true; }
    bool ReadEnumerator(const std::string&, std::string& e) override { e = "PCI"; return true; }
    bool ReadBusNumber(const std::string&, uint32_t& b) override { b = 1; return true; }
    bool SetEnabled(const std::string&, bool) override { return true; }
};

TEST_F(ForceShutdownTest, AllowedRequestIsMadeOnceAndEndsNetworkSwitching) {
    // Pass 0 powers off and pass 1 restarts, with fresh objects each time.
    for (int bRestart : {0, 1}) {
        s_logind->Clear();
        s_logind->SetAnswer("yes");
        CLogindPowerControl power(s_address);
        CEnforcementState state;
        CCountingDevices devices;
        CNetworkSwitch sw(devices, state);
        CForceShutdown shutdown(power, state, Collect());

        shutdown.ForceShutdown(bRestart);
        if (bRestart)
            EXPECT_THAT(s_logind->Calls(), ElementsAre("CanReboot", "Reboot(false)"));
        else
            EXPECT_THAT(s_logind->Calls(), ElementsAre("CanPowerOff", "PowerOff(false)"));
        // A granted request sets the shutting-down count to 1, after which both switching
        // directions return false without ever listing devices.
        EXPECT_EQ(state.m_nShuttingDown.load(), 1);
        EXPECT_TRUE(m_messages.empty());
        EXPECT_FALSE(sw.SwitchNetwork(1));
        EXPECT_FALSE(sw.SwitchNetwork(0));
        EXPECT_EQ(devices.m_nLists, 0);
    }
}

TEST_F(ForceShutdownTest, AnythingButYesShowsTheMessageAndChangesNothing) {
    // Every answer in the list other than yes must lead to the same refusal.
    for (const char* answer : {"no", "challenge", "na", ""}) {
        s_logind->Clear();
        m_messages.clear();
        s_logind->SetAnswer(answer);
        CLogindPowerControl power(s_address);
        CEnforcementState state;
        CCountingDevices devices;
        CForceShutdown shutdown(power, state, Collect());

        shutdown.ForceShutdown(0);
        EXPECT_THAT(s_logind->Calls(), ElementsAre("CanPowerOff")) << answer;
        ASSERT_EQ(m_messages.size(), 1u) << answer;
        EXPECT_EQ(m_messages[0].text, "失败! 请确认用户权限.");
        EXPECT_EQ(m_messages[0].caption, "Hourkeep");
        EXPECT_EQ(m_messages[0].type, 16u);
        // A refusal leaves the state untouched, so a new switch still runs and lists devices once.
        EXPECT_EQ(state.m_nShuttingDown.load(), 0);
        EXPECT_TRUE(CNetworkSwitch(devices, state).SwitchNetwork(1));
        EXPECT_EQ(devices.m_nLists, 1);
    }
}

TEST_F(ForceShutdownTest, NoLogindOnTheBusCountsAsNoRight) {
    // Removes the service name through the same named connection and registers it again before the
    // checks, so a failing check cannot leave later tests without the name.
    QDBusConnection::connectToBus(s_address, "standin").unregisterService("org.freedesktop.login1");
    CLogindPowerControl power(s_address);
    CEnforcementState state;
    CForceShutdown(power, state, Collect()).ForceShutdown(1);
    QDBusConnection::connectToBus(s_address, "standin").registerService("org.freedesktop.login1");
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_THAT(s_logind->Calls(), IsEmpty());
    EXPECT_EQ(state.m_nShuttingDown.load(), 0);

    // Nor does an unreachable bus.
    CLogindPowerControl nowhere("unix:path=/nonexistent/hk-bus");
    CForceShutdown(nowhere, state, Collect()).ForceShutdown(0);
    // m_messages is not cleared between the two calls, so 2 means one message from each.
    EXPECT_EQ(m_messages.size(), 2u);
}

}  // namespace
}  // namespace hk

int main(int argc, char** argv) {
    // Qt's D-Bus classes expect an application object, so it is created before any test runs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_force_shutdown.moc"
