#include "widgets/UrlOpener.h"

#include <QDesktopServices>

namespace hk {

namespace {

FnOpenUrl& Opener() {
    static FnOpenUrl fn;
    return fn;
}

}  // namespace

void SetUrlOpener(FnOpenUrl fn) { Opener() = std::move(fn); }

int OpenUrl(const QUrl& url) {
    if (Opener()) return Opener()(url);
    // The desktop reports only success or failure; a failure almost always means that no program
    // handles the address.
    return QDesktopServices::openUrl(url) ? 33 : 31;
}

}  // namespace hk
