#pragma once
// Opening a web address in the user's browser, behind one replaceable function so that tests
// never start a browser.

#include <QUrl>

#include <functional>

namespace hk {

// Returns a value above 32 on success, otherwise an error number (2 not found, 5 access denied,
// 31 no program for the address, ...).
using FnOpenUrl = std::function<int(const QUrl&)>;

// Replaces the opener for the whole process; an empty function restores the default
// (QDesktopServices::openUrl).
void SetUrlOpener(FnOpenUrl fn);

int OpenUrl(const QUrl& url);

inline bool OpenWebPage(const QString& address) { return OpenUrl(QUrl(address)) > 32; }

}  // namespace hk
