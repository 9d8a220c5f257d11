#pragma once
// The settings store: the database file "hkdata" and its in-memory mirrors.
// All operations run on the main thread except the process registry (RegisterProcess,
// UnregisterProcess), which the process watch calls from its threads under the list mutex.

#include "common/HkBuildConfig.h"
#include "common/HkTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace hk {

class IProcessPlatform;  // platform/IProcessPlatform.h: running test and folder canonicalisation

// A copy of a registered process, handed out by CollectRunningProcesses.
struct ProcessEntry {
    uint32_t pid = 0;
    std::string Name;  // the owning entry's Name (only in copies)
};

struct SoftwareEntry {
    std::string Name;         // key, compared ignoring letter case; at most 63 bytes
    std::string InstallPath;  // canonical folder ending with '/' (or the program file, see DESIGN)
    std::string Publisher;    // at most 127 bytes
    std::string IconPath;     // at most 199 bytes
    int IconIndex = 0;
    int SelectMark = 0;               // 3 for entries read from the database
    std::list<uint32_t> processes;    // registered process ids, newest first
};

using SoftwareList = std::list<SoftwareEntry>;

struct StoreOptions {
    std::string dir;                 // folder holding "hkdata" (the executable's folder in the program)
    std::string firstRunPassword = HK_DEFAULT_FIRST_RUN_PASSWORD;  // build setting FirstRunPassword
    // Today's local date (year, month 1-12, day 1-31) for the start-up report rows; the system's
    // local clock when empty.
    std::function<void(int& year, int& month, int& day)> today;
    // Called when the database file cannot be opened, with the text "Fail to access replay-report
    // data" and the caption "error". It must not return; when empty (or if it returns), the store
    // writes both to standard error and ends the process with status 1.
    std::function<void(const char* text, const char* caption)> onFatalOpen;
    // Cost of the Argon2id password hash (libsodium's interactive limits by default). Every new
    // stored form records its own cost, so forms made with other limits still verify.
    unsigned long long hashOpsLimit = 2;
    size_t hashMemLimit = 64u * 1024u * 1024u;
    // Called with every database connection the store opens, right after it opened; tests install
    // an SQLite trace or busy handler here.
    std::function<void(sqlite3*)> onConnectionOpened;
};

class CDataStore {
public:
    explicit CDataStore(StoreOptions options);  // defaults, then InitDatabase()
    ~CDataStore();
    CDataStore(const CDataStore&) = delete;
    CDataStore& operator=(const CDataStore&) = delete;

    bool IsNewDatabase() const;

    // Settings.
    SystemInfoRecord& GetSystemInfo();
    bool SaveSystemInfo();  // false when the row was not written, a lost commit included
    bool CheckPassword(const std::string& typed);
    bool ChangePassword(const std::string& newPassword);

    // Schedules and quotas: the live mirrors. A save writes the slots / weekdays that differ from
    // the file; when it cannot be written they stay marked unsaved for the next save.
    const WeekSchedule& GetWeekSchedule(int kind) const;
    void SetWeekSchedule(int kind, const WeekSchedule& schedule);
    void SaveWeekSchedule(int kind);
    const DayQuota& GetDayQuota(int kind) const;
    void SetDayQuota(int kind, const DayQuota& quota);
    void SaveDayQuota(int kind);

    // Services: record.ID selects the row (1 to 3).
    void GetService(ServiceRecord& record) const;
    void SetServiceStatus(const ServiceRecord& record);

    // Usage reports, day 1 to 31.
    void SetDayReport(int kind, int day, const DayUsageReport& report);
    void SaveDayReport(int kind, int day);
    DayUsageReport GetDayReport(int kind, int day) const;

    // Software list and running-process registry. Whoever walks the list holds the mutex.
    SoftwareList& GetSoftwareList();
    std::mutex& SoftwareListMutex();
    bool AddSoftware(SoftwareList newEntries);
    bool RemoveSoftware(const std::string& name);
    bool RegisterProcess(const std::string& exePath, uint32_t pid);
    bool UnregisterProcess(const std::string& exePath, uint32_t pid);
    // Drops ended processes; true when one still runs. Copies of the running ones are appended
    // to *pOut when given.
    bool CollectRunningProcesses(std::vector<ProcessEntry>* pOut);
    // The platform's running test and folder canonicalisation; set once by main() before use.
    void SetProcessPlatform(IProcessPlatform* platform);

private:
    struct Impl;
    std::unique_ptr<Impl> m_p;
};

}  // namespace hk
