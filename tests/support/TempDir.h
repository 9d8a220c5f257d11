#pragma once
// A temporary folder for one test, removed with everything in it when the object goes.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace hk::test {

class CTempDir {
public:
    // A new folder below `base` (the system's temporary folder when empty).
    explicit CTempDir(const std::string& base = {}) {
        std::string tmpl = (base.empty() ? std::filesystem::temp_directory_path().string() : base) + "/hk-test-XXXXXX";
        if (const char* p = mkdtemp(tmpl.data())) {
            char real[PATH_MAX];
            m_path = realpath(p, real) ? real : p;
        }
    }
    ~CTempDir() {
        if (m_path.empty()) return;
        // A test may have closed the folder to check a refused write; open it again to remove it.
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_path; }  // real path, no trailing '/'
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    // A folder in memory where there is one: many commits on a disk each wait for the device.
    static std::string MemoryBase() { return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::string(); }

private:
    std::string m_path;
};

}  // namespace hk::test
