// Placeholder until the store lands: keeps the mirrors in memory only.
#include "store/CDataStore.h"

namespace hk {

struct CDataStore::Impl {
    StoreOptions opt;
    SystemInfoRecord sys;
    WeekSchedule sched[4];
    DayQuota quota[4];
    ServiceRecord svc[4];
    DayUsageReport rep[4][31];
    SoftwareList list;
    std::mutex mutex;
};

CDataStore::CDataStore(StoreOptions options) : m_p(new Impl) { m_p->opt = std::move(options); }
CDataStore::~CDataStore() { delete m_p; }
bool CDataStore::IsNewDatabase() const { return true; }
SystemInfoRecord& CDataStore::GetSystemInfo() { return m_p->sys; }
bool CDataStore::SaveSystemInfo() { return false; }
bool CDataStore::CheckPassword(const std::string&) { return false; }
bool CDataStore::ChangePassword(const std::string&) { return false; }
const WeekSchedule& CDataStore::GetWeekSchedule(int kind) const { return m_p->sched[IsValidKind(kind) ? kind : 0]; }
void CDataStore::SetWeekSchedule(int kind, const WeekSchedule& s) { if (IsValidKind(kind)) m_p->sched[kind] = s; }
void CDataStore::SaveWeekSchedule(int) {}
const DayQuota& CDataStore::GetDayQuota(int kind) const { return m_p->quota[IsValidKind(kind) ? kind : 0]; }
void CDataStore::SetDayQuota(int kind, const DayQuota& q) { if (IsValidKind(kind)) m_p->quota[kind] = q; }
void CDataStore::SaveDayQuota(int) {}
void CDataStore::GetService(ServiceRecord& r) const { if (IsValidKind(r.ID)) r = m_p->svc[r.ID]; }
void CDataStore::SetServiceStatus(const ServiceRecord& r) { if (IsValidKind(r.ID)) m_p->svc[r.ID] = r; }
void CDataStore::SetDayReport(int kind, int day, const DayUsageReport& r) { if (IsValidKind(kind) && day >= 1 && day <= 31) m_p->rep[kind][day - 1] = r; }
void CDataStore::SaveDayReport(int, int) {}
DayUsageReport CDataStore::GetDayReport(int kind, int day) const { return IsValidKind(kind) && day >= 1 && day <= 31 ? m_p->rep[kind][day - 1] : DayUsageReport{}; }
SoftwareList& CDataStore::GetSoftwareList() { return m_p->list; }
std::mutex& CDataStore::SoftwareListMutex() { return m_p->mutex; }
bool CDataStore::AddSoftware(SoftwareList) { return true; }
bool CDataStore::RemoveSoftware(const std::string&) { return false; }
bool CDataStore::RegisterProcess(const std::string&, uint32_t) { return false; }
bool CDataStore::UnregisterProcess(const std::string&, uint32_t) { return true; }
bool CDataStore::CollectRunningProcesses(std::vector<ProcessEntry>*) { return false; }
void CDataStore::SetProcessPlatform(IProcessPlatform*) {}

}  // namespace hk
