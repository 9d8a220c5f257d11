#pragma once
// Asks the update server whether a version other than the running one is published, on a worker
// thread, and posts the outcome to the notify receiver (WM_VERSION_RESULT):
//   class 0, reply set          HTTP 200 with a body that parsed
//   class 1, the HTTP status    an error status (200 itself: empty body)
//   class 1, 0                  HTTP 200 with a body that is not the expected JSON
//   class 2, a libcurl code     the transfer failed; 1001 no handle; 1003 no memory

#include "update/CCurlCtrl.h"
#include "update/CurlHttp.h"

#include <atomic>
#include <string>
#include <thread>

namespace hk {

class CCurlVersionCtrl : public CCurlCtrl {
public:
    // serverBase: the update server's base address, no trailing slash.
    explicit CCurlVersionCtrl(std::string serverBase, long nHttpTimeoutSec = 10);
    ~CCurlVersionCtrl() override;  // waits for a running check

    void SetNotify(IVersionNotify* pNotify) { m_pNotify = pNotify; }  // before every start

    // Returns at once; ignored while a check runs.
    void StartVersionCheck(const std::string& runningVersion);
    bool IsBusy() const { return m_bBusy.load() != 0; }

private:
    void Check(IVersionNotify* pNotify, std::string version);

    std::string m_strServerBase;
    long m_nHttpTimeoutSec;
    std::atomic<int> m_bBusy{0};
    IVersionNotify* m_pNotify = nullptr;
    std::string m_strVersion;
    std::thread m_worker;
};

}  // namespace hk
