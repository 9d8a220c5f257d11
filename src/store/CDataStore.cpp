/*
 * Keeps the settings database and in-memory copies of its rows. The constructor sets defaults, and
 * InitDatabase then runs one transaction: it creates missing tables, loads each existing row or
 * inserts the defaults, and clears today's usage row when it belongs to another month. After that,
 * getters and setters touch only the copies, and each method that writes opens its own connection
 * and transaction. Schedules and quotas keep a live copy and a stored copy; saves write only the
 * parts where the two differ, and stored is put back when the write does not get through.
 */
#include "store/CDataStore.h"

#include "common/HkBuildConfig.h"
#include "store/CDbConnection.h"
#include "store/CPasswordHash.h"
#include "store/CQuotaTable.h"
#include "store/CReportTable.h"
#include "store/CScheduleTable.h"
#include "store/CServiceTable.h"
#include "store/CSoftwareRegistry.h"
#include "store/CSoftwareTable.h"
#include "store/CSystemInfoTable.h"
#include "store/StoreSql.h"
#include "store/StoreText.h"

#include <ctime>

namespace hk {

namespace {

// Index i of both arrays describes the same service, and the constructor fills svc in this order.
constexpr const char* kServiceNames[3] = {"NetTmr", "PowerTmr", "SoftTmr"};
constexpr int kKinds[3] = {kLimitNet, kLimitPower, kLimitSoft};

// A null localtime result sets all three to 0, and day 0 makes InitDatabase skip the reset of
// today's row.
void SystemToday(int& year, int& month, int& day) {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);  // start-up runs before any other thread exists
    year = local ? local->tm_year + 1900 : 0;
    month = local ? local->tm_mon + 1 : 0;
    day = local ? local->tm_mday : 0;
}

}  // namespace

// Every per-kind array is indexed by kind - 1. The live arrays are what the getters and setters
// use; the stored arrays are what the file is known to hold.
struct CDataStore::Impl {
    StoreOptions opt;
    bool bNewDatabase = true;
    SystemInfoRecord sys;
    ServiceRecord svc[3];
    WeekSchedule liveSched[3], storedSched[3];
    DayQuota liveQuota[3], storedQuota[3];
    // Holds one row per day of the month for each kind, in slot day - 1.
    DayUsageReport report[3][kDaysPerMonth];
    CSoftwareRegistry software;

    void InitDatabase();
    void CreateBaseTables(CDbConnection& db, bool* pSysNew = nullptr, bool* pSvcNew = nullptr);
    // Callers treat an empty result as a failed hash.
    std::string HashPassword(const std::string& password) const {
        return CPasswordHash::Hash(password, opt.hashOpsLimit, opt.hashMemLimit);
    }
};

CDataStore::CDataStore(StoreOptions options) : m_p(std::make_unique<Impl>()) {
    Impl& d = *m_p;
    d.opt = std::move(options);
    // The running build's version goes into a new settings row and replaces a different one at
    // start.
    d.sys.Version = HK_VERSION_TEXT;
    // The default Password (the hashed first-run password) is made only when a new settings row
    // needs it: hashing costs real time and memory on every start otherwise.
    d.sys.Password.clear();
    d.sys.IsTimeSync = 1;
    d.sys.IsVersionSync = 1;
    for (int i = 0; i < 3; ++i) d.svc[i] = ServiceRecord{kKinds[i], kServiceNames[i], 0};
    m_p->InitDatabase();
}

CDataStore::~CDataStore() = default;

// The seven tables every start creates when missing; the saves recreate them too.
void CDataStore::Impl::CreateBaseTables(CDbConnection& db, bool* pSysNew, bool* pSvcNew) {
    // bNewDatabase rests on these two results only.
    const bool sysNew = CSystemInfoTable(db).Create();
    const bool svcNew = CServiceTable(db).Create();
    CScheduleTable(db, kLimitNet).Create();
    CScheduleTable(db, kLimitPower).Create();
    CQuotaTable(db, kLimitNet).Create();
    CQuotaTable(db, kLimitPower).Create();
    CSoftwareTable(db).Create();
    if (pSysNew) *pSysNew = sysNew;
    if (pSvcNew) *pSvcNew = svcNew;
}

void CDataStore::Impl::InitDatabase() {
    CDbConnection db(opt);
    // All of start-up is one transaction, committed at the end.
    db.Execute(sql::kBegin);

    bool sysNew = false, svcNew = false;
    CreateBaseTables(db, &sysNew, &svcNew);
    bNewDatabase = sysNew || svcNew;

    // Settings: load and renew the version text, or write the defaults.
    CSystemInfoTable sysTable(db);
    if (sysTable.Count() > 0) {
        sysTable.Select(sys);
        if (!EqualsNoCase(sys.Version, HK_VERSION_TEXT)) {
            sys.Version = HK_VERSION_TEXT;
            sysTable.UpdateVersion(sys.Version);
        }
        // A row without a password gets the hashed first-run password in memory only; it is not
        // written back here.
        if (sys.Password.empty()) sys.Password = HashPassword(opt.firstRunPassword);
    } else {
        sys.Password = HashPassword(opt.firstRunPassword);
        sysTable.Insert(sys);
    }

    for (int i = 0; i < 3; ++i) {
        CScheduleTable table(db, kKinds[i]);
        // When rows exist, both copies start equal to the file. Otherwise the defaults are
        // inserted, live and stored stay equal, and nothing counts as unsaved.
        if (table.Count() > 0) {
            table.Select(storedSched[i]);
            liveSched[i] = storedSched[i];
        } else {
            table.Insert(liveSched[i]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        CQuotaTable table(db, kKinds[i]);
        if (table.Count() > 0) {
            table.Select(storedQuota[i]);
            liveQuota[i] = storedQuota[i];
        } else {
            table.Insert(liveQuota[i]);
        }
    }

    CServiceTable svcTable(db);
    for (ServiceRecord& record : svc) {
        // Each service row is looked up by its ID; a missing row is inserted from the defaults set
        // in the constructor.
        if (svcTable.Count(record.ID) > 0)
            svcTable.Select(record);
        else
            svcTable.Insert(record);
    }

    int year = 0, month = 0, day = 0;
    // A date supplied through the options replaces the system clock.
    if (opt.today)
        opt.today(year, month, day);
    else
        SystemToday(year, month, day);
    for (int i = 0; i < 3; ++i) {
        CReportTable table(db, kKinds[i]);
        DayUsageReport* slots = report[i];
        // Each day slot gets its DayNo before Select. A table with no rows gets all kDaysPerMonth
        // rows inserted at once.
        if (table.Count() > 0) {
            for (int d = 1; d <= kDaysPerMonth; ++d) {
                slots[d - 1].DayNo = d;
                table.Select(slots[d - 1]);
            }
        } else {
            for (int d = 1; d <= kDaysPerMonth; ++d) {
                slots[d - 1].DayNo = d;
                table.Insert(slots[d - 1]);
            }
        }
        // Today's row from an earlier month starts again from zero, stamped with today's date.
        if (day >= 1 && day <= kDaysPerMonth) {
            DayUsageReport& today = slots[day - 1];
            // On day 5, for example, slot 4 holding figures from another month or year is cleared,
            // stamped with today's date and written back, so usage does not carry over.
            if (today.YearNo != year || today.MonthNo != month) {
                today = DayUsageReport{};
                today.YearNo = year;
                today.MonthNo = month;
                today.DayNo = day;
                table.Update(today);
            }
        }
    }

    {
        // The list is reloaded under its mutex because other threads may walk it.
        std::lock_guard<std::mutex> lock(software.Mutex());
        software.List().clear();
        CSoftwareTable(db).Select(software.List());
    }

    db.Commit();
}

bool CDataStore::IsNewDatabase() const { return m_p->bNewDatabase; }

SystemInfoRecord& CDataStore::GetSystemInfo() { return m_p->sys; }

bool CDataStore::SaveSystemInfo() {
    CDbConnection db(m_p->opt);
    db.Execute(sql::kBegin);
    if (CSystemInfoTable(db).Update(m_p->sys)) return db.Commit();  // a lost commit is a failure too
    db.Execute(sql::kRollback);
    return false;
}

bool CDataStore::CheckPassword(const std::string& typed) {
    const std::string& stored = m_p->sys.Password;
    // A hashed form is verified as it is, whatever cost it was made with.
    if (CPasswordHash::IsHashed(stored)) return CPasswordHash::Verify(stored, typed);
    if (!CPasswordHash::EqualsClear(stored, typed)) return false;
    // A clear password from an older file: replace it by the hashed form now that it is known.
    const std::string hashed = m_p->HashPassword(typed);
    // If hashing fails, the clear form stays and the check still passes. A failed save leaves the
    // hashed form in memory only.
    if (!hashed.empty()) {
        m_p->sys.Password = hashed;
        SaveSystemInfo();
    }
    return true;
}

bool CDataStore::ChangePassword(const std::string& newPassword) {
    const std::string hashed = m_p->HashPassword(newPassword);
    // When hashing fails, nothing changes. When the save fails, the new hash stays in memory
    // although false is returned.
    if (hashed.empty()) return false;
    m_p->sys.Password = hashed;
    return SaveSystemInfo();
}

const WeekSchedule& CDataStore::GetWeekSchedule(int kind) const {
    // An invalid kind gets a shared empty schedule instead of an out-of-range index.
    static const WeekSchedule kNone{};
    return IsValidKind(kind) ? m_p->liveSched[kind - 1] : kNone;
}

void CDataStore::SetWeekSchedule(int kind, const WeekSchedule& schedule) {
    if (IsValidKind(kind)) m_p->liveSched[kind - 1] = schedule;
}

void CDataStore::SaveWeekSchedule(int kind) {
    CDbConnection db(m_p->opt);
    if (!IsValidKind(kind)) return;
    // Missing tables are recreated before the transaction begins.
    m_p->CreateBaseTables(db);
    db.Execute(sql::kBegin);
    const WeekSchedule& live = m_p->liveSched[kind - 1];
    WeekSchedule& stored = m_p->storedSched[kind - 1];
    // What the file holds if this transaction does not get through: the slots then stay unsaved
    // and the next save writes them, instead of being lost at the next start.
    const WeekSchedule before = stored;
    CScheduleTable table(db, kind);
    const std::string tableName = std::string(sql::KindPrefix(kind)) + "WeekSchedulingInfo";
    // Only slots where live and stored differ are written, one Update each: if only slot [2][5]
    // changed, exactly one row update runs.
    for (int w = 0; w < kDaysPerWeek; ++w) {
        for (int s = 0; s < kSlotsPerDay; ++s) {
            if (live.slot[w][s] == stored.slot[w][s]) continue;
            stored.slot[w][s] = live.slot[w][s];
            // A row count of -1 aborts just like a failed update, rolling back every slot written
            // so far.
            if (db.CountRows(tableName) == -1 || !table.Update(live.slot[w][s], w, s)) {
                db.Execute(sql::kRollback);
                stored = before;
                return;
            }
        }
    }
    // A failed commit restores stored, so every changed slot stays unsaved for the next call.
    if (!db.Commit()) stored = before;
}

const DayQuota& CDataStore::GetDayQuota(int kind) const {
    static const DayQuota kNone{};
    return IsValidKind(kind) ? m_p->liveQuota[kind - 1] : kNone;
}

void CDataStore::SetDayQuota(int kind, const DayQuota& quota) {
    if (IsValidKind(kind)) m_p->liveQuota[kind - 1] = quota;
}

void CDataStore::SaveDayQuota(int kind) {
    CDbConnection db(m_p->opt);
    if (!IsValidKind(kind)) return;
    m_p->CreateBaseTables(db);
    db.Execute(sql::kBegin);
    const DayQuota& live = m_p->liveQuota[kind - 1];
    DayQuota& stored = m_p->storedQuota[kind - 1];
    const DayQuota before = stored;  // restored when the transaction does not get through
    CQuotaTable table(db, kind);
    bool bWritten = false;
    for (int w = 0; w < kDaysPerWeek; ++w) {
        if (live.hours[w] == stored.hours[w]) continue;
        stored.hours[w] = live.hours[w];
        // Update writes weekday w from the live quota.
        if (!table.Update(live, w)) {
            db.Execute(sql::kRollback);
            stored = before;
            return;
        }
        bWritten = true;
    }
    // When no weekday differs, the empty transaction is rolled back.
    if (!bWritten)
        db.Execute(sql::kRollback);
    else if (!db.Commit())
        stored = before;
}

void CDataStore::GetService(ServiceRecord& record) const {
    if (IsValidKind(record.ID)) record = m_p->svc[record.ID - 1];
}

void CDataStore::SetServiceStatus(const ServiceRecord& record) {
    if (!IsValidKind(record.ID)) return;
    // The copy takes the new status, with its name cut to the column width, even when the row
    // write below fails.
    ServiceRecord& mirror = m_p->svc[record.ID - 1];
    mirror = record;
    mirror.Name = CutText(record.Name, kServiceNameWidth);
    CDbConnection db(m_p->opt);
    db.Execute(sql::kBegin);
    if (CServiceTable(db).Update(mirror))
        db.Commit();
    else
        db.Execute(sql::kRollback);
}

void CDataStore::SetDayReport(int kind, int day, const DayUsageReport& report) {
    if (IsValidKind(kind) && day >= 1 && day <= kDaysPerMonth) m_p->report[kind - 1][day - 1] = report;
}

void CDataStore::SaveDayReport(int kind, int day) {
    // day is checked before the connection opens, kind only after.
    if (day < 1 || day > kDaysPerMonth) return;
    CDbConnection db(m_p->opt);
    if (!IsValidKind(kind)) return;
    m_p->CreateBaseTables(db);
    db.Execute(sql::kBegin);
    // The whole row for that day is written from the in-memory copy.
    if (CReportTable(db, kind).Update(m_p->report[kind - 1][day - 1]))
        db.Commit();
    else
        db.Execute(sql::kRollback);
}

DayUsageReport CDataStore::GetDayReport(int kind, int day) const {
    if (!IsValidKind(kind) || day < 1 || day > kDaysPerMonth) return DayUsageReport{};
    return m_p->report[kind - 1][day - 1];
}

SoftwareList& CDataStore::GetSoftwareList() { return m_p->software.List(); }

std::mutex& CDataStore::SoftwareListMutex() { return m_p->software.Mutex(); }

// Empty input succeeds without opening the database. The result is always true, and rows that fail
// to insert stay in the list.
bool CDataStore::AddSoftware(SoftwareList newEntries) {
    if (newEntries.empty()) return true;
    // Cut to the column widths now, so the list and the rows that a later start reads agree.
    for (SoftwareEntry& e : newEntries) {
        e.Name = CutText(e.Name, kSoftNameWidth);
        e.InstallPath = CutText(e.InstallPath, kInstallPathWidth);
        e.Publisher = CutText(e.Publisher, kPublisherWidth);
        e.IconPath = CutText(e.IconPath, kIconPathWidth);
    }
    CSoftwareRegistry& reg = m_p->software;
    SoftwareList::iterator first;
    {
        std::lock_guard<std::mutex> lock(reg.Mutex());
        first = newEntries.begin();
        // splice moves the nodes without copying them, and first still points at the first moved
        // node, now inside the registry's list.
        reg.List().splice(reg.List().end(), newEntries);
    }
    CDbConnection db(m_p->opt);
    db.Execute(sql::kBegin);
    {
        // The mutex is released between the splice and the inserts, then taken again for the walk
        // from first to the end of the list.
        std::lock_guard<std::mutex> lock(reg.Mutex());
        CSoftwareTable table(db);
        for (auto it = first; it != reg.List().end(); ++it) table.Insert(*it);  // a failed row is ignored
    }
    db.Commit();
    return true;
}

bool CDataStore::RemoveSoftware(const std::string& name) {
    CSoftwareRegistry& reg = m_p->software;
    std::lock_guard<std::mutex> lock(reg.Mutex());
    // The mutex is held across the row delete, so no other thread sees the entry between the
    // delete and the erase.
    const auto it = reg.FindByName(name);
    if (it == reg.List().end()) return false;
    CDbConnection db(m_p->opt);
    db.Execute(sql::kBegin);
    CSoftwareTable(db).Delete(it->Name);
    db.Commit();
    // The entry leaves the list after the commit, whatever the commit's result.
    reg.List().erase(it);
    return true;
}

// The process registry is handled entirely by the software registry; this and the next three
// methods only forward to it.
bool CDataStore::RegisterProcess(const std::string& exePath, uint32_t pid) {
    return m_p->software.Register(exePath, pid);
}

bool CDataStore::UnregisterProcess(const std::string& exePath, uint32_t pid) {
    return m_p->software.Unregister(exePath, pid);
}

bool CDataStore::CollectRunningProcesses(std::vector<ProcessEntry>* pOut) { return m_p->software.Collect(pOut); }

void CDataStore::SetProcessPlatform(IProcessPlatform* platform) { m_p->software.SetPlatform(platform); }

}  // namespace hk
