#pragma once
// What the software list needs from the system about processes and program folders.

#include <cstdint>
#include <string>

namespace hk {

class IProcessPlatform {
public:
    virtual ~IProcessPlatform() = default;
    // True while the process id still names a running process.
    virtual bool IsRunning(uint32_t pid) = 0;
    // The key of the folder an executable belongs to: the canonical folder ending with '/', or the
    // program file itself for shared binary folders; empty when the path cannot be resolved.
    virtual std::string FolderKeyOf(const std::string& exePath) = 0;
};

}  // namespace hk
