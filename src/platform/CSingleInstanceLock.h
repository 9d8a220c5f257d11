#pragma once
// One running instance per login session: an exclusive lock (flock) on a file named after the lock
// text and the session, in a folder that only this user can write. The kernel drops the lock the
// moment the owning process ends, however it ends. An abstract socket name would be simpler, but
// any local user can take such a name first and so keep the program from starting.

#include <string>

namespace hk {

class CSingleInstanceLock {
public:
    // name: the lock text; session: the login session it is unique in; dir: the folder of the
    // lock files (DefaultDir() when empty).
    CSingleInstanceLock(std::string name, std::string session, std::string dir = {});
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    enum class Result { Acquired, AlreadyRunning, Failed };
    // Failed also when the folder is not a real folder of this user closed to others' writes.
    Result Acquire();

    // The lock file this object uses.
    const std::string& LockFilePath() const { return m_path; }

    // The login session of this process: $XDG_SESSION_ID, else the user id.
    static std::string CurrentSession();
    // /run/hourkeep for root; else $XDG_RUNTIME_DIR/hourkeep, or /tmp/hourkeep-<uid> without it.
    static std::string DefaultDir();

private:
    std::string m_dir;
    std::string m_path;
    int m_fd = -1;
};

}  // namespace hk
