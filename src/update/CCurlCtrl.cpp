#include "update/CCurlCtrl.h"

#include "platform/ThreadPriority.h"
#include "update/CurlHttp.h"

#include <curl/curl.h>

#include <chrono>
#include <thread>

namespace hk {

namespace {

size_t ToOwnerSink(char* p, size_t size, size_t n, void* pUser) {
    auto* pItem = static_cast<DownloadItem*>(pUser);
    // The body of an error or redirect answer is the server's own page, not bytes of the file:
    // writing it would count it as received and resume the real file after it. Refusing it ends
    // the transfer short, so the item is added again.
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(pItem->pTransfer), CURLINFO_RESPONSE_CODE, &status);
    if (status / 100 != 2) return 0;
    return pItem->pOwner->DataSink(p, size, n, pItem) * size;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

CCurlCtrl::CCurlCtrl() : m_proxy(EnvironmentProxySource()), m_fnWorkerStart(LowerCurrentThreadPriority) {}

CCurlCtrl::~CCurlCtrl() = default;

void* CCurlCtrl::NewEasyHandle() { return curl_easy_init(); }

void* CCurlCtrl::NewMultiHandle() { return curl_multi_init(); }

size_t CCurlCtrl::DataSink(const char*, size_t, size_t nCount, DownloadItem*) { return nCount; }

void CCurlCtrl::RequestStop() {
    m_bCancel.store(1);
    int expected = 0;
    m_nErrorCode.compare_exchange_strong(expected, kErrStopped);
}

// Adds a transfer for every item that is neither complete nor running; returns how many it added.
int CCurlCtrl::AppendRequests(void* pMulti, std::list<DownloadItem>& list) {
    int added = 0;
    for (DownloadItem& item : list) {
        if (item.bComplete || item.pTransfer) continue;
        if (!item.pFile) {
            // The first open of a run empties what an earlier run left; later opens append.
            item.pFile = std::fopen(item.szLocalPath, item.bOpenedOnce ? "ab" : "wb");
            if (!item.pFile) {
                SetErrorCode(kErrFileOpen);
                continue;
            }
            item.bOpenedOnce = true;
        }
        CURL* curl = static_cast<CURL*>(NewEasyHandle());
        if (!curl) {
            SetErrorCode(kErrNoHandle);
            continue;
        }
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        ApplyProxy(curl, item.szUrl, m_proxy);
        curl_easy_setopt(curl, CURLOPT_URL, item.szUrl);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ToOwnerSink);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &item);
        curl_easy_setopt(curl, CURLOPT_PRIVATE, &item);
        curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE,
                         static_cast<curl_off_t>(item.nReceived > 0 ? item.nReceived : 0));
        if (curl_multi_add_handle(static_cast<CURLM*>(pMulti), curl) != CURLM_OK) {
            curl_easy_cleanup(curl);
            SetErrorCode(kErrNoHandle);
            continue;
        }
        item.pTransfer = curl;
        ++added;
    }
    return added;
}

// curl_multi_perform until it stops asking to be called again or the cancel flag is set.
int CCurlCtrl::DrivePerform(void* pMulti, int* pRunning) {
    CURLMcode mc;
    do {
        mc = curl_multi_perform(static_cast<CURLM*>(pMulti), pRunning);
    } while (mc == CURLM_CALL_MULTI_PERFORM && !IsCancelled());
    return mc;
}

// Waits for the sockets and drives the transfers; false leaves the inner loop.
bool CCurlCtrl::MultiSelect(void* pMulti, int* pRunning) {
    CURLM* multi = static_cast<CURLM*>(pMulti);
    fd_set rd, wr, ex;
    FD_ZERO(&rd);
    FD_ZERO(&wr);
    FD_ZERO(&ex);
    int maxFd = -1;
    CURLMcode mc = curl_multi_fdset(multi, &rd, &wr, &ex, &maxFd);
    if (mc != CURLM_OK) {
        SetErrorCode(mc);
        return false;
    }
    if (maxFd == -1) {
        SleepMs(m_timings.nNoSocketSleepMs);
    } else {
        // libcurl's own wait: the same sockets without select()'s descriptor limit.
        int numFds = 0;
        if (curl_multi_wait(multi, nullptr, 0, m_timings.nSocketWaitMs, &numFds) != CURLM_OK) {
            SetErrorCode(kErrWaitFailed);
            return false;
        }
    }
    do {
        if (IsCancelled()) return false;
        mc = curl_multi_perform(multi, pRunning);
    } while (mc == CURLM_CALL_MULTI_PERFORM);
    if (mc != CURLM_OK) {
        SetErrorCode(mc);
        return false;
    }
    return true;
}

int CCurlCtrl::DoDownload(std::list<DownloadItem>* pList) {
    if (!pList || pList->empty()) {
        SetErrorCode(kErrNoList);
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* multi = static_cast<CURLM*>(NewMultiHandle());
    if (!multi) {
        SetErrorCode(kErrNoHandle);
        curl_global_cleanup();
        return 2;
    }
    std::list<DownloadItem>& list = *pList;
    int running = 0;
    int nDone = 0;
    const int nWaited = AppendRequests(multi, list);
    if (nWaited <= 0) {
        SetErrorCode(kErrNothingStarted);
    } else {
        const int mc = DrivePerform(multi, &running);
        if (mc != CURLM_OK) {
            SetErrorCode(mc);
        } else {
            // Finished transfers leave the multi handle; one that ended short is re-added later and
            // resumes where it stopped.
            auto collectDone = [&]() {
                int queued = 0;
                while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                    if (msg->msg != CURLMSG_DONE) continue;
                    DownloadItem* pItem = nullptr;
                    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&pItem));
                    if (!pItem || pItem->pTransfer != msg->easy_handle) continue;
                    pItem->bComplete = pItem->nReceived >= pItem->nExpectedSize ? 1 : 0;
                    if (pItem->bComplete) ++nDone;
                    CURL* easy = msg->easy_handle;
                    curl_multi_remove_handle(multi, easy);
                    curl_easy_cleanup(easy);
                    pItem->pTransfer = nullptr;
                }
            };
            collectDone();
            for (;;) {
                while (running != 0) {
                    const bool bDriven = MultiSelect(multi, &running);
                    collectDone();
                    if (!bDriven) break;
                    if (nDone < nWaited && AppendRequests(multi, list) > 0) {
                        DrivePerform(multi, &running);
                        collectDone();
                    }
                }
                if (IsCancelled() || nDone >= nWaited) break;
                SleepMs(m_timings.nReaddDelayMs);
                AppendRequests(multi, list);
                DrivePerform(multi, &running);
                collectDone();
                if (IsCancelled() || nDone >= nWaited) break;
            }
        }
    }
    bool bAllComplete = true;
    for (DownloadItem& item : list) {
        if (item.pFile) {
            std::fclose(item.pFile);
            item.pFile = nullptr;
        }
        if (item.pTransfer) {
            CURL* easy = static_cast<CURL*>(item.pTransfer);
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            item.pTransfer = nullptr;
        }
        if (!item.bComplete) bAllComplete = false;
    }
    curl_multi_cleanup(multi);
    curl_global_cleanup();
    return bAllComplete ? 0 : 56;
}

}  // namespace hk
