/*
 * Runs each version query on its own worker thread. The worker GETs /device/version with the
 * running version in the query, posts one result to the receiver captured at start, then clears
 * the busy flag, which also keeps checks from overlapping.
 */
#include "update/CCurlVersionCtrl.h"

#include "update/UpdateJson.h"

#include <curl/curl.h>

namespace hk {

CCurlVersionCtrl::CCurlVersionCtrl(std::string serverBase, long nHttpTimeoutSec)
    : m_strServerBase(std::move(serverBase)), m_nHttpTimeoutSec(nHttpTimeoutSec) {}

CCurlVersionCtrl::~CCurlVersionCtrl() {
    if (m_worker.joinable()) m_worker.join();
}

void CCurlVersionCtrl::StartVersionCheck(const std::string& runningVersion) {
    int idle = 0;
    // Only the caller that moves busy from 0 to 1 goes on; a concurrent or repeated call returns
    // here.
    if (!m_bBusy.compare_exchange_strong(idle, 1)) return;
    if (m_worker.joinable()) m_worker.join();  // the last check has cleared busy and is ending
    m_strVersion = runningVersion;
    // The receiver and version are passed by value, so a later SetNotify does not change this run.
    m_worker = std::thread(&CCurlVersionCtrl::Check, this, m_pNotify, m_strVersion);
}

void CCurlVersionCtrl::Check(IVersionNotify* pNotify, std::string version) {
    RunWorkerStartHook();
    auto post = [pNotify](int nClass, int nCode, std::unique_ptr<VersionReply> pReply = nullptr) {
        if (pNotify) pNotify->PostVersionResult(nClass, nCode, std::move(pReply));
    };
    const std::string query = BuildQuery({{"clientType", kUpdateClientType}, {"currentVersion", version}});
    // Matched by curl_global_cleanup on the no-handle path below or inside CurlHttpGet.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* curl = static_cast<CURL*>(NewEasyHandle());
    if (!curl) {
        curl_global_cleanup();
        post(2, kErrNoHandle);
    } else {
        long status = 0;
        std::string reply;
        HttpGetOptions options;
        options.proxy = m_proxy;
        options.nTimeoutSec = m_nHttpTimeoutSec;
        const int rc = CurlHttpGet(m_strServerBase + "/device/version", &query, &status, &reply, curl, options);
        if (rc != 0) {
            post(2, rc);
        } else if (status == 200 && !reply.empty()) {
            auto pReply = std::make_unique<VersionReply>();
            if (ParseVersionReply(reply, pReply.get()))
                post(0, 0, std::move(pReply));
            else
                post(1, 0);
        } else {
            // For example, HTTP 404 posts class 1 with code 404.
            post(1, static_cast<int>(status));
        }
    }
    m_bBusy = 0;
}

}  // namespace hk
