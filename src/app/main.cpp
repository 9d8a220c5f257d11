// Hourkeep: the composition root. Real platform objects are built here and nowhere else.

#include "app/StartupSupport.h"
#include "common/CAppConfig.h"
#include "platform/CSingleInstanceLock.h"
#include "platform/PendingOps.h"
#include "platform/SystemPaths.h"
#include "platform/TerminationSignals.h"
#include "platform/linux/CLinuxProcessPlatform.h"
#include "store/CDataStore.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
constexpr const char* kInstanceLockName = "HOURKEEP MUTEX GUID {CC64EBBB-4634-4A83-A523-F392C53B8F49}";
}

int main(int argc, char** argv) {
    const std::string exeDir = hk::ExecutableDir();
    // Run by the boot unit before the program: carry out the replacements an update scheduled.
    if (argc >= 2 && std::strcmp(argv[1], "--apply-pending") == 0)
        return hk::ApplyPendingOps(hk::PendingListPath(exeDir)) ? 0 : 1;
    // Catch SIGTERM and SIGINT from the very start; the event loop acts on them once it runs.
    const int terminationFd = hk::InstallTerminationSignalPipe();

    std::string configError;
    const hk::CAppConfig config = hk::CAppConfig::LoadFromDir(exeDir, &configError);
    if (!configError.empty()) std::fprintf(stderr, "hourkeep: %s\n", configError.c_str());

    // Running test and folder keys of the software list; outlives the store.
    hk::CLinuxProcessPlatform processPlatform;

    // The store comes first: it opens or creates the database before anything else runs.
    hk::StoreOptions storeOptions;
    storeOptions.dir = exeDir;
    storeOptions.firstRunPassword = config.Get(hk::CAppConfig::kFirstRunPassword);
    storeOptions.onFatalOpen = [argc, argv](const char* text, const char* caption) {
        hk::ShowFatalAndExit(argc, argv, text, caption);
    };
    auto store = std::make_unique<hk::CDataStore>(std::move(storeOptions));
    store->SetProcessPlatform(&processPlatform);

    // Then the single-instance lock: a second instance, or a lock that cannot be made, ends the
    // process silently.
    hk::CSingleInstanceLock instanceLock(kInstanceLockName, hk::CSingleInstanceLock::CurrentSession());
    if (instanceLock.Acquire() != hk::CSingleInstanceLock::Result::Acquired) return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName("Hourkeep");
    hk::QuitOnTerminationSignals(terminationFd);
    return app.exec();
}
