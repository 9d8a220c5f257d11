#pragma once
// One running instance per login session: an abstract Unix socket named after the lock text and
// the session. The kernel removes it the moment the owning process ends, however it ends.

#include <string>

namespace hk {

class CSingleInstanceLock {
public:
    // name: the lock text; session: the login session it is unique in.
    CSingleInstanceLock(std::string name, std::string session);
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    enum class Result { Acquired, AlreadyRunning, Failed };
    Result Acquire();

    // The login session of this process: $XDG_SESSION_ID, else the user id.
    static std::string CurrentSession();

private:
    std::string m_name;
    int m_fd = -1;
};

}  // namespace hk
