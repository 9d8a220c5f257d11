#include "app/StartupSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace hk {

namespace {
bool HasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return false;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}
}  // namespace

void ShowFatalAndExit(int argc, char** argv, const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (HasDisplay()) {
        // The store may fail at start-up, before the application object exists, or later.
        std::unique_ptr<QApplication> ownApp;
        if (!QApplication::instance()) ownApp = std::make_unique<QApplication>(argc, argv);
        QMessageBox::critical(nullptr, QString::fromUtf8(caption), QString::fromUtf8(text), QMessageBox::Ok);
    }
    // Nothing else of the program has started; end at once with a failure status.
    std::_Exit(1);
}

void QuitOnTerminationSignals(int signalFd) {
    if (signalFd < 0) return;
    auto* notifier = new QSocketNotifier(signalFd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { QCoreApplication::quit(); });
}

}  // namespace hk
