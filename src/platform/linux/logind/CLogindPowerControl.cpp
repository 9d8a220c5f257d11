/*
 * Asks systemd-logind over D-Bus whether power-off or reboot is allowed, and requests them, using
 * blocking calls. An instance uses the shared system bus when it has no address. Otherwise it uses
 * its own named connection to the given address, which the destructor closes.
 */
#include "platform/linux/logind/CLogindPowerControl.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace hk {

namespace {
const char* const kService = "org.freedesktop.login1";
const char* const kPath = "/org/freedesktop/login1";
const char* const kInterface = "org.freedesktop.login1.Manager";
// Gives each instance a distinct number, so the names of private connections never clash.
QAtomicInt g_connectionCount;

// An empty address selects the system bus; otherwise the connection is opened under this
// instance's name.
QDBusConnection Bus(const QString& address, const QString& name) {
    if (address.isEmpty()) return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(address, name);
}
}  // namespace

CLogindPowerControl::CLogindPowerControl(QString busAddress)
    : m_address(std::move(busAddress)),
      m_connectionName(QStringLiteral("hk-logind-%1").arg(g_connectionCount.fetchAndAddRelaxed(1))) {}

CLogindPowerControl::~CLogindPowerControl() {
    // Only a private connection is closed; the system bus stays open for other users.
    if (!m_address.isEmpty()) QDBusConnection::disconnectFromBus(m_connectionName);
}

bool CLogindPowerControl::MayShutDown(bool bRestart) {
    QDBusConnection bus = Bus(m_address, m_connectionName);
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       bRestart ? QStringLiteral("CanReboot") : QStringLiteral("CanPowerOff"));
    // Block without running the event loop, so no other code runs inside this call.
    const QDBusReply<QString> reply = bus.call(call, QDBus::Block);
    // A D-Bus error yields an invalid reply and therefore false.
    return reply.isValid() && reply.value() == QLatin1String("yes");
}

void CLogindPowerControl::ShutDown(bool bRestart) {
    QDBusConnection bus = Bus(m_address, m_connectionName);
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       bRestart ? QStringLiteral("Reboot") : QStringLiteral("PowerOff"));
    call << false;  // not interactive: never wait for an authentication prompt
    // The reply is not examined, so a refused or failed request goes unreported.
    bus.call(call, QDBus::Block);
}

}  // namespace hk
