#pragma once
#include <string>

namespace hk {

// Folder of the running executable, ending with '/'; empty when it cannot be found.
std::string ExecutableDir();

}  // namespace hk
