#pragma once
// Base of the two transfer controllers: cancel flag, error code and text, the data sink and the
// parallel download loop shared by every download of the update.

#include "update/UpdateTypes.h"
#include "update/UserProxy.h"

#include <atomic>
#include <functional>
#include <list>
#include <string>

namespace hk {

// Waits of the download loop. Shorter values only make a loop react sooner; tests use them to stay
// quick, the program keeps the defaults.
struct DownloadTimings {
    int nSocketWaitMs = 1000;  // longest wait on the transfer sockets
    int nNoSocketSleepMs = 100;  // sleep when no socket can be waited on
    int nReaddDelayMs = 500;   // pause before re-adding transfers when none is running
};

class CCurlCtrl {
public:
    CCurlCtrl();
    virtual ~CCurlCtrl();
    CCurlCtrl(const CCurlCtrl&) = delete;
    CCurlCtrl& operator=(const CCurlCtrl&) = delete;

    // Receives every block a download transfer gets; returns how many of the nCount items of nSize
    // bytes it consumed (fewer ends that transfer). The base consumes and discards everything.
    virtual size_t DataSink(const char* pData, size_t nSize, size_t nCount, DownloadItem* pItem);

    // Drives one transfer per unfinished item on one multi handle until every item has received
    // its expected size or the cancel flag is set. Returns 0 when all items are complete, 56 when
    // any is not, 2 when it cannot start (no list, no multi handle).
    int DoDownload(std::list<DownloadItem>* pList);

    // Cancel flag: any thread may set it; the loops poll it.
    bool IsCancelled() const { return m_bCancel.load() != 0; }
    void SetCancel(bool bCancel) { m_bCancel.store(bCancel ? 1 : 0); }
    // The user's stop: cancel, and record 1008 unless a failure code is already set.
    void RequestStop();

    int ErrorCode() const { return m_nErrorCode.load(); }
    const std::string& ErrorText() const { return m_strError; }

    void SetProxySource(ProxySource source) { m_proxy = std::move(source); }
    const ProxySource& GetProxySource() const { return m_proxy; }
    void SetTimings(const DownloadTimings& t) { m_timings = t; }
    const DownloadTimings& Timings() const { return m_timings; }

    // Called first on every worker thread the controller starts (the program lowers the thread's
    // priority there); empty = leave the priority alone.
    void SetWorkerStartHook(std::function<void()> fn) { m_fnWorkerStart = std::move(fn); }

protected:
    // libcurl's handle constructors (curl_easy_init, curl_multi_init); null when out of memory.
    virtual void* NewEasyHandle();
    virtual void* NewMultiHandle();

    void SetErrorCode(int code) { m_nErrorCode.store(code); }
    void RunWorkerStartHook() const {
        if (m_fnWorkerStart) m_fnWorkerStart();
    }

    std::atomic<int> m_bCancel{0};
    std::atomic<int> m_nErrorCode{0};
    std::string m_strError;
    ProxySource m_proxy;
    DownloadTimings m_timings;
    std::function<void()> m_fnWorkerStart;

private:
    int AppendRequests(void* pMulti, std::list<DownloadItem>& list);
    bool MultiSelect(void* pMulti, int* pRunning);
    int DrivePerform(void* pMulti, int* pRunning);
};

}  // namespace hk
