/*
 * Returns the running program's folder with a trailing '/', read from /proc/self/exe, or an empty
 * string when that link cannot be read.
 */
#include "platform/SystemPaths.h"

#include <climits>
#include <unistd.h>

namespace hk {

std::string ExecutableDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

}  // namespace hk
