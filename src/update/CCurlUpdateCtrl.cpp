/*
 * Runs one update on a worker thread: asks the update server which files a version needs, turns
 * the answer into download items under the temporary folder, downloads them through the base class
 * loop, checks every file's signature, then starts an installer or schedules files to move into
 * the system or program folder at boot. StartUpdate resets the state and moves m_nPhase off idle
 * before the thread starts; Run calls the steps in order and stops at the first that does not
 * return Ok. Each step fills m_status and sends it to the owner with a mask of the fields it
 * changed, while DataSink writes the received bytes and reports progress. m_nPhase goes back to
 * idle only after SendUpdateDone, and from then on a new StartUpdate may begin.
 */
#include "update/CCurlUpdateCtrl.h"

#include "common/CAppConfig.h"
#include "platform/IUpdatePlatform.h"
#include "update/FileSignature.h"
#include "update/UpdateJson.h"
#include "update/UpdatePaths.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <climits>

namespace hk {

namespace {

// fmt must take a string and then an int; snprintf cuts any result longer than 511 bytes.
std::string Format(const char* fmt, const char* text, int code) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, text, code);
    return buf;
}

// The extension is taken from the last path component only and lower-cased: "/tmp/a.b/Setup.RUN"
// gives "run", while "/tmp/a.b/file" gives an empty string because the dot in the folder name is
// not counted.
std::string LowerExtension(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Clamps to the int range so byte counts summed as long long fit the int progress fields:
// 3000000000 gives 2147483647.
int Saturate(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

}  // namespace

UpdateSettings UpdateSettingsFromConfig(const CAppConfig& config) {
    UpdateSettings s;
    s.serverBase = config.Get(CAppConfig::kUpdateServer);
    while (!s.serverBase.empty() && s.serverBase.back() == '/') s.serverBase.pop_back();
    s.signingKeyHex = config.Get(CAppConfig::kSigningKey);
    return s;
}

// Reset runs here, so the three platform folders are read as soon as the controller is built.
CCurlUpdateCtrl::CCurlUpdateCtrl(IUpdatePlatform& platform, IUpdateNotify* pOwner, UpdateSettings settings)
    : m_platform(platform), m_pOwner(pOwner), m_settings(std::move(settings)) {
    Reset();
}

CCurlUpdateCtrl::~CCurlUpdateCtrl() {
    // The owner waits for phase 10 before deleting; should a run still be going, end it soon.
    if (m_nPhase.load() != kPhaseIdle) SetCancel(true);
    // Joining before the members are destroyed keeps the worker from touching them after they are
    // gone.
    if (m_worker.joinable()) m_worker.join();
}

// Returns every run field to its starting value and reads the platform folders again. It is called
// at construction and by StartUpdate after the earlier worker has been joined, so no worker is
// running while it writes.
void CCurlUpdateCtrl::Reset() {
    m_nPhase = kPhaseIdle;
    m_bInstallerStarted = 0;
    m_fileList.clear();
    m_downloads.clear();
    m_bCancel = 0;
    m_nErrorCode = 0;
    m_strError.clear();
    m_strVersion.clear();
    m_status = UpdateProgress();
    m_nBytesReceived = 0;
    m_strTempDir = m_platform.TempDir();
    m_strSystemDir = m_platform.SystemDir();
    m_strProgramDir = m_platform.ProgramDir();
}

// A call made while a run is active does nothing. The status sent at the start still carries the
// idle phase, because m_nPhase changes to query only afterwards.
void CCurlUpdateCtrl::StartUpdate(const std::string& version) {
    if (m_nPhase.load() != kPhaseIdle) return;
    if (m_worker.joinable()) m_worker.join();  // the last run has ended; its thread is finishing
    Reset();
    m_strVersion = version;
    SetDetail("开始下载...");
    CopyField(m_status.szVersion, version);
    SendStatus(kMaskDetail | kMaskVersion);
    // The run counts as active from here, not from whenever the worker is first scheduled: a stop
    // or a second start in between must not see an idle updater.
    m_nPhase = kPhaseQuery;
    m_worker = std::thread([this] { Run(); });
}

// The mask tells the owner which fields changed. The owner receives its own copy of m_status, so
// later writes here do not alter what it already got.
void CCurlUpdateCtrl::SendStatus(int mask) {
    m_status.nMask = mask;
    if (m_pOwner) m_pOwner->SendUpdateStatus(m_nPhase.load(), std::make_unique<UpdateProgress>(m_status));
}

// Appends the current error code: "x" with code 7 gives "x.(7)".
std::string CCurlUpdateCtrl::CodeText(const char* what) const { return Format("%s.(%d)", what, ErrorCode()); }

// QueryStep returns only Ok or Failed, so a query that does not succeed always ends as failed;
// each later step ends the run as stopped on Stopped and as failed on any other non-Ok result.
void CCurlUpdateCtrl::Run() {
    RunWorkerStartHook();
    int nFinal = kPhaseFinished;
    StepResult r;
    m_nPhase = kPhaseQuery;
    if (QueryStep() != StepResult::Ok) {
        nFinal = kPhaseFailed;
    } else {
        m_nPhase = kPhaseListReceived;
        m_nPhase = kPhaseList;
        r = ListStep();
        if (r == StepResult::Ok) {
            m_nPhase = kPhaseListBuilt;
            m_nPhase = kPhaseDownload;
            r = DownloadStep();
        }
        if (r == StepResult::Ok) {
            m_nPhase = kPhaseDownloaded;
            m_nPhase = kPhaseReplace;
            r = ReplaceStep();
        }
        if (r == StepResult::Ok) {
            m_nPhase = kPhaseReplaced;
            FinishStep();
        }
        nFinal = r == StepResult::Ok ? kPhaseFinished : r == StepResult::Stopped ? kPhaseStopped : kPhaseFailed;
    }
    m_nPhase = nFinal;
    // For a failed or stopped run, the title and detail are replaced with a text that carries the
    // error code, and this overwrites any message a step left in m_strError.
    if (nFinal == kPhaseFailed || nFinal == kPhaseStopped) {
        const bool bFailed = nFinal == kPhaseFailed;
        m_strError = CodeText(bFailed ? "升级异常中止" : "停止升级");
        SetTitle(bFailed ? "升级发生错误" : "停止升级");
        SetDetail(m_strError);
        SendStatus(kMaskTitle | kMaskDetail);
    }
    // Until this call returns, the phase is still the final one, so a StartUpdate made at that
    // point still sees an active run.
    if (m_pOwner) m_pOwner->SendUpdateDone(nFinal, m_bInstallerStarted);
    m_nPhase = kPhaseIdle;
}

// Sends clientType and version as the query to /device/versionInfo. The step returns Ok only when
// a 200 reply parses into a non-empty file list.
CCurlUpdateCtrl::StepResult CCurlUpdateCtrl::QueryStep() {
    m_fileList.clear();
    SetTitle("检查版本信息...");
    SetDetail("发送HTTP请求...");
    SendStatus(kMaskTitle | kMaskDetail);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* curl = static_cast<CURL*>(NewEasyHandle());
    if (!curl) {
        curl_global_cleanup();
        SetErrorCode(kErrNoHandle);
        m_strError = CodeText("HTTP 请求失败");
    } else {
        const std::string query = BuildQuery({{"clientType", kUpdateClientType}, {"version", m_strVersion}});
        long status = 0;
        std::string reply;
        HttpGetOptions options;
        // The version query uses the same proxy source as the downloads.
        options.proxy = m_proxy;
        options.nTimeoutSec = m_settings.nHttpTimeoutSec;
        const int rc = CurlHttpGet(m_settings.serverBase + "/device/versionInfo", &query, &status, &reply, curl, options);
        if (rc != 0) {
            SetErrorCode(rc);
            m_strError = CodeText("HTTP 请求失败");
        } else if (status == 200) {
            std::vector<FileListEntry> list;
            if (ParseFileListReply(reply, &list)) {
                m_fileList = std::move(list);
            } else {
                SetErrorCode(kErrBadReply);
                m_strError = "解析错误.";
            }
        } else {
            SetErrorCode(kErrHttpStatus);
            m_strError = Format("%s (%d).", "HTTP 返回错误", static_cast<int>(status));
        }
    }
    // A reply that parses into an empty list also fails the step, with whatever error text is
    // already there.
    if (!m_fileList.empty()) return StepResult::Ok;
    SetTitle("版本信息查询失败");
    SetDetail(m_strError);
    SendStatus(kMaskTitle | kMaskDetail);
    return StepResult::Failed;
}

// Turns each file list entry into a download item under the temp folder, keeping the entry's
// relative folder. Kind 1 targets the system folder and every other kind targets the program
// folder.
CCurlUpdateCtrl::StepResult CCurlUpdateCtrl::ListStep() {
    m_downloads.clear();
    if (m_strTempDir.empty()) SetErrorCode(kErrFileOpen);  // nowhere to download to
    for (const FileListEntry& entry : m_fileList) {
        if (IsCancelled()) break;
        int kind = 0;
        std::string relDir;
        const std::string name = entry.szFileName;
        // An entry is refused when there is no temp folder, when its save-to cannot be split, or
        // when its name is not plain; an empty name is allowed because it marks the end of the
        // list.
        const bool bAccepted = !m_strTempDir.empty() && SplitSaveTo(entry.szSaveTo, &kind, &relDir) &&
                               (name.empty() || IsPlainFileName(name));
        const std::string& targetDir = kind == 1 ? m_strSystemDir : m_strProgramDir;
        const std::string localPath = m_strTempDir + relDir + name;
        DownloadItem probe;
        // The local path must leave room for the terminating zero, so a path exactly as long as
        // szLocalPath is refused.
        if (!bAccepted || targetDir.empty() || localPath.size() >= sizeof probe.szLocalPath) {
            // One entry outside the allowed folders rejects the whole list.
            m_downloads.clear();
            break;
        }
        // Both folders are created before the empty-name check, so even the end marker's folders
        // exist afterwards.
        m_platform.CreateDirPath(targetDir + relDir);
        m_platform.CreateDirPath(m_strTempDir + relDir);
        if (name.empty()) break;  // ends the list; earlier entries stay
        DownloadItem item;
        item.pOwner = this;
        CopyField(item.szUrl, entry.szUrl);
        item.nExpectedSize = entry.nFileSize;
        CopyField(item.szLocalPath, localPath);
        item.nTargetKind = kind;
        item.signature = entry.signature;
        m_downloads.push_front(std::move(item));  // new items go first
    }
    if (IsCancelled()) {
        m_downloads.clear();
        SendStatus(kMaskDetail);
        return StepResult::Stopped;
    }
    if (!m_downloads.empty()) {
        long long total = 0;
        // Bytes still to come are summed as long long and then clamped, so many large files cannot
        // overflow the int total.
        for (const DownloadItem& item : m_downloads) total += item.nExpectedSize - item.nReceived;
        m_status.nFileCount = static_cast<int>(m_downloads.size());
        m_status.nTotalBytes = Saturate(total);
        return StepResult::Ok;
    }
    // With no earlier text, the message carries the current code, for example the one set when
    // there is no temp folder.
    if (m_strError.empty()) m_strError = CodeText("没有文件需要下载");
    SetDetail(m_strError);
    SendStatus(kMaskDetail | kMaskFileCount | kMaskTotalBytes);
    return StepResult::Failed;
}

CCurlUpdateCtrl::StepResult CCurlUpdateCtrl::DownloadStep() {
    SetTitle("下载中...");
    SetDetail("开始下载...");
    SendStatus(0xBF);
    const int rc = DoDownload(&m_downloads);
    // Cancel is checked before the return code, so a stopped download is reported as Stopped even
    // though DoDownload returned non-zero.
    if (IsCancelled()) {
        SendStatus(kMaskDetail);
        return StepResult::Stopped;
    }
    if (rc == 0) return StepResult::Ok;
    if (m_strError.empty()) m_strError = CodeText("文件下载失败");
    SetTitle("下载失败...");
    SetDetail(m_strError);
    SendStatus(0xBF);
    return StepResult::Failed;
}

// Counts only what fwrite actually wrote. Returning fewer items than nCount ends that transfer,
// and the base loop later resumes it from nReceived.
size_t CCurlUpdateCtrl::DataSink(const char* pData, size_t nSize, size_t nCount, DownloadItem* pItem) {
    if (!pItem || !pItem->pFile || nSize == 0) return 0;
    const size_t nItems = std::fwrite(pData, nSize, nCount, pItem->pFile);
    const long long nBytes = static_cast<long long>(nItems * nSize);
    const long long nBefore = pItem->nReceived;
    const long long nAfter = nBefore + nBytes;
    pItem->nReceived = Saturate(nAfter);
    m_nBytesReceived += nBytes;
    m_status.nBytesReceived = Saturate(m_nBytesReceived);
    if (m_pOwner) m_pOwner->SendUpdateBytes(m_nPhase.load(), m_status.nBytesReceived);
    // The file counts as done once, on the block that carries nReceived past nExpectedSize: with
    // 900 of 1000 bytes received and 200 new ones, 900 < 1000 and 1100 >= 1000.
    if (nBefore < pItem->nExpectedSize && nAfter >= pItem->nExpectedSize) {
        ++m_status.nFilesDone;
        const std::string path = pItem->szLocalPath;
        const auto slash = path.rfind('/');
        char text[256];
        // Only the name after the last '/' is shown, and snprintf cuts the text at 255 bytes.
        std::snprintf(text, sizeof text, "文件 %s 下载成功.", path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
        SetDetail(text);
        SendStatus(kMaskFilesDone | kMaskBytesReceived | kMaskDetail);
    }
    return nItems;
}

// Nothing is started or moved unless every signature passes. After that, a file with the
// platform's installer extension is started, and each other file is scheduled to move at boot to
// the same relative path under its target folder.
CCurlUpdateCtrl::StepResult CCurlUpdateCtrl::ReplaceStep() {
    SetTitle("文件校验...");
    SetDetail("开始更新本地文件...");
    SendStatus(kMaskTitle | kMaskDetail);

    // On Linux any file can be code, so every file must carry the vendor's signature; one bad
    // file keeps the whole run from being installed.
    bool bChecked = true;
    for (const DownloadItem& item : m_downloads) {
        if (!VerifyFileSignature(item.szLocalPath, item.signature, m_settings.signingKeyHex)) {
            bChecked = false;
            break;
        }
    }
    if (bChecked) {
        const std::string installerExt = m_platform.InstallerExtension();
        for (const DownloadItem& item : m_downloads) {
            const std::string local = item.szLocalPath;
            // An empty installer extension means no file is treated as an installer.
            if (!installerExt.empty() && LowerExtension(local) == installerExt) {
                m_bInstallerStarted = 1;
                m_platform.StartInstaller(local);
                continue;
            }
            const std::string& dir = item.nTargetKind == 1 ? m_strSystemDir : m_strProgramDir;
            // The local path begins with the temp folder, since ListStep built it that way;
            // removing that prefix keeps the relative folder and the name, so temp "/tmp/u" with
            // "/tmp/u/lib/a.so" maps to the target folder plus "/lib/a.so".
            m_platform.ScheduleMoveAtBoot(local, dir + local.substr(m_strTempDir.size()));
        }
        m_downloads.clear();
        m_fileList.clear();
    }
    // Cancel is checked only after the files have been handed to the platform, so a stop here
    // reports Stopped even if the installer was already started.
    if (IsCancelled()) {
        SendStatus(kMaskDetail);
        return StepResult::Stopped;
    }
    if (bChecked) return StepResult::Ok;
    if (m_strError.empty()) m_strError = CodeText("本地文件更新失败");
    SetTitle("本地文件更新失败");
    SetDetail(m_strError);
    SendStatus(kMaskTitle | kMaskDetail);
    return StepResult::Failed;
}

void CCurlUpdateCtrl::FinishStep() {
    m_strError = CodeText("下载完成");
    SetTitle("版本下载成功");
    SetDetail(m_strError);
    SendStatus(kMaskTitle | kMaskDetail);
}

}  // namespace hk
