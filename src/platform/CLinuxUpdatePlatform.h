#pragma once
// The updater's system services on Linux. Downloads are staged in a private folder below
// /var/tmp (kept across restarts, unlike /tmp, so the pending moves still find their files);
// replacements wait in the pending-operations list; installers are ".run" files.

#include "platform/IUpdatePlatform.h"

#include <string>

namespace hk {

struct LinuxUpdatePaths {
    std::string tempRoot = "/var/tmp";  // parent of the private staging folder
    std::string systemDir;              // the "sys" target (setting SysDir)
    std::string programDir;             // the executable's folder
    std::string pendingList;            // the pending-operations list
};

class CLinuxUpdatePlatform : public IUpdatePlatform {
public:
    explicit CLinuxUpdatePlatform(LinuxUpdatePaths paths);

    std::string TempDir() override;
    std::string SystemDir() override;
    std::string ProgramDir() override;
    bool CreateDirPath(const std::string& path) override;
    bool ScheduleMoveAtBoot(const std::string& from, const std::string& to) override;
    std::string InstallerExtension() const override { return "run"; }
    bool StartInstaller(const std::string& path) override;

private:
    LinuxUpdatePaths m_paths;
};

}  // namespace hk
