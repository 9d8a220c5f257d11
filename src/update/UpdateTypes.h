#pragma once
// Records, codes and notification interfaces shared by the version check and the updater.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace hk {

class CCurlCtrl;

// Window message numbers of the update subsystem (the main window maps them to its events).
constexpr int kWmVersionResult = 1128;
constexpr int kWmUpdateStatus = 2024;
constexpr int kWmUpdateBytes = 2028;
constexpr int kWmUpdateDone = 2026;
constexpr int kWmUpdateStop = 2027;

constexpr const char* kUpdateClientType = "VAROR";
constexpr const char* kUpdateUserAgent = "libcurl-agent/1.0";

// Own failure codes, kept beside libcurl's result codes in the controllers' error code.
enum UpdateError : int {
    kErrNoHandle = 1001,       // a libcurl easy or multi handle cannot be created
    kErrBadReply = 1002,       // a reply was not readable as the expected JSON
    kErrNoMemory = 1003,       // memory for a request address ran out
    kErrWaitFailed = 1004,     // waiting on the transfer sockets failed
    kErrHttpStatus = 1005,     // the server answered with a status other than 200
    kErrNoList = 1006,         // the download list was missing
    kErrNothingStarted = 1007, // no download transfer could be started
    kErrStopped = 1008,        // the user stopped the update
    kErrFileOpen = 1009,       // a local download file cannot be opened
};

// Phases of an update run.
enum UpdatePhase : int {
    kPhaseIdle = 10,
    kPhaseQuery = 20,
    kPhaseListReceived = 21,
    kPhaseList = 30,
    kPhaseListBuilt = 31,
    kPhaseDownload = 40,
    kPhaseDownloaded = 41,
    kPhaseReplace = 50,
    kPhaseReplaced = 51,
    kPhaseFinished = 60,
    kPhaseFailed = 70,
    kPhaseStopped = 80,
};

// Change-mask bits of UpdateProgress.
enum UpdateMask : int {
    kMaskFileCount = 0x01,
    kMaskTotalBytes = 0x02,
    kMaskFilesDone = 0x04,
    kMaskBytesReceived = 0x08,
    kMaskTitle = 0x10,
    kMaskDetail = 0x20,
    kMaskVersion = 0x40,
    kMaskFilesFailed = 0x80,
};

// Copies at most N-1 bytes of text into a fixed field and zero-terminates it.
template <size_t N>
void CopyField(char (&dst)[N], std::string_view text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    if (n) std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

// The check's answer for the main window (WM_VERSION_RESULT with class 0).
struct VersionReply {
    char szVersion[32] = {};
    int nOnline = 0;
};

// The update's status record; a copy travels with each WM_UPDATE_STATUS.
struct UpdateProgress {
    char szVersion[32] = {};
    int nFileCount = 0;
    int nTotalBytes = 0;
    int nFilesDone = 0;
    int nFilesFailed = 0;
    int nBytesReceived = 0;
    char szTitle[256] = {};
    char szDetail[256] = {};
    int nMask = 0;
};

// One element of the server's "fileList".
struct FileListEntry {
    char szFileName[32] = {};
    int nFileSize = 0;
    char szUrl[256] = {};
    char szSaveTo[128] = {};
    std::string signature;  // base64 Ed25519 detached signature of the file's bytes
};

// One file of a parallel download (see CCurlCtrl::DoDownload).
struct DownloadItem {
    CCurlCtrl* pOwner = nullptr;  // receives the bytes through its data sink
    void* pTransfer = nullptr;    // the libcurl easy handle while a transfer runs
    char szUrl[256] = {};
    int nExpectedSize = 0;
    std::FILE* pFile = nullptr;
    char szLocalPath[256] = {};
    int nReceived = 0;
    int nTargetKind = 0;          // 1 = system directory, 0 = program directory
    int bComplete = 0;
    bool bOpenedOnce = false;     // the first open of a run empties the file, later ones append
    std::string signature;        // from the file list entry
};

// Receiver of the version check's result (the main window): WM_VERSION_RESULT.
// Called on the worker thread; the implementation posts it to its own thread.
class IVersionNotify {
public:
    virtual ~IVersionNotify() = default;
    // nClass is the message's lParam: 0 with pReply set (nCode 0); 1 or 2 with nCode = wParam.
    virtual void PostVersionResult(int nClass, int nCode, std::unique_ptr<VersionReply> pReply) = 0;
};

// Receiver of the updater's status (the main window). Each call is a synchronous send: it returns
// once the receiver has taken the data. Called on the worker thread, except for the first status
// of StartUpdate, which comes on the caller's thread.
class IUpdateNotify {
public:
    virtual ~IUpdateNotify() = default;
    virtual void SendUpdateStatus(int nPhase, std::unique_ptr<UpdateProgress> pStatus) = 0;  // WM_UPDATE_STATUS
    virtual void SendUpdateBytes(int nPhase, int nBytesReceived) = 0;                        // WM_UPDATE_BYTES
    virtual void SendUpdateDone(int nFinalPhase, int bInstallerStarted) = 0;                 // WM_UPDATE_DONE
};

}  // namespace hk
