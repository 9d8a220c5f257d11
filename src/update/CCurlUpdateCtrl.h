#pragma once
// Installs a published version: fetches its file list, downloads the files in parallel into the
// staging folder, checks their signatures and schedules each to replace the installed file at the
// next system start (an installer file is started instead). Runs its phases on one worker thread
// and reports every step to the owner.

#include "update/CCurlCtrl.h"
#include "update/CurlHttp.h"

#include <atomic>
#include <list>
#include <string>
#include <thread>
#include <vector>

namespace hk {

class CAppConfig;
class IUpdatePlatform;

struct UpdateSettings {
    std::string serverBase;     // update server, no trailing slash
    std::string signingKeyHex;  // vendor Ed25519 public key
    long nHttpTimeoutSec = 10;  // the file list request's whole-transfer limit
};

// UpdateServer (without a trailing slash) and SigningKey of the program's settings. The version
// check takes the same serverBase.
UpdateSettings UpdateSettingsFromConfig(const CAppConfig& config);

class CCurlUpdateCtrl : public CCurlCtrl {
public:
    CCurlUpdateCtrl(IUpdatePlatform& platform, IUpdateNotify* pOwner, UpdateSettings settings);
    ~CCurlUpdateCtrl() override;  // waits for the worker; delete only in phase 10 (see Phase)

    // Resets, announces the version (status mask 0x60) and starts the worker. Call only when the
    // phase is 10; does nothing otherwise.
    void StartUpdate(const std::string& version);

    int Phase() const { return m_nPhase.load(); }
    int InstallerStarted() const { return m_bInstallerStarted; }

    size_t DataSink(const char* pData, size_t nSize, size_t nCount, DownloadItem* pItem) override;

private:
    enum class StepResult { Ok, Failed, Stopped };

    void Reset();
    void Run();
    StepResult QueryStep();
    StepResult ListStep();
    StepResult DownloadStep();
    StepResult ReplaceStep();
    void FinishStep();

    void SendStatus(int mask);
    void SetTitle(const std::string& s) { CopyField(m_status.szTitle, s); }
    void SetDetail(const std::string& s) { CopyField(m_status.szDetail, s); }
    std::string CodeText(const char* what) const;  // "%s.(%d)" with the error code

    IUpdatePlatform& m_platform;
    IUpdateNotify* m_pOwner;
    UpdateSettings m_settings;

    std::atomic<int> m_nPhase{kPhaseIdle};
    std::string m_strVersion;
    std::vector<FileListEntry> m_fileList;
    std::list<DownloadItem> m_downloads;
    std::string m_strTempDir;
    std::string m_strSystemDir;
    std::string m_strProgramDir;
    int m_bInstallerStarted = 0;
    UpdateProgress m_status;
    long long m_nBytesReceived = 0;  // m_status holds it saturated to 32 bits
    std::thread m_worker;
};

}  // namespace hk
