#pragma once
// What the updater needs from the system: its folders, folder creation, replacement of a file at
// the next system start, and starting an installer.

#include <string>

namespace hk {

class IUpdatePlatform {
public:
    virtual ~IUpdatePlatform() = default;
    // Folder the downloads are staged in, ending with '/'; empty when none can be had.
    virtual std::string TempDir() = 0;
    // Target folder of "sys" files and the program's own folder, each ending with '/'.
    virtual std::string SystemDir() = 0;
    virtual std::string ProgramDir() = 0;
    // Creates every missing level of a folder path; true when the folder exists afterwards.
    virtual bool CreateDirPath(const std::string& path) = 0;
    // Moves `from` onto `to` at the next system start, replacing what is there. What is moved is
    // the file as it is now: a later write to `from` does not change it.
    virtual bool ScheduleMoveAtBoot(const std::string& from, const std::string& to) = 0;
    // Extension (without the dot, lower case) of files that are started as installers.
    virtual std::string InstallerExtension() const = 0;
    // Starts an installer without arguments and without waiting for it.
    virtual bool StartInstaller(const std::string& path) = 0;
};

}  // namespace hk
