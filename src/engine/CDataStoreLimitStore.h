/*
 * Passes each ILimitStore call on to the CDataStore it references, which must outlive this object;
 * only RunningSoftwareNames does its own work.
 */
#pragma once
// ILimitStore over the real settings store.

#include "engine/ILimitStore.h"
#include "store/CDataStore.h"

namespace hk {

class CDataStoreLimitStore : public ILimitStore {
public:
    explicit CDataStoreLimitStore(CDataStore& store) : m_store(store) {}

    void GetService(ServiceRecord& record) override { m_store.GetService(record); }
    void SetServiceStatus(const ServiceRecord& record) override { m_store.SetServiceStatus(record); }
    // Hands back the store's own objects by reference; a caller that needs them past the call
    // copies them, as the controller's ComputeRemaining does.
    const WeekSchedule& GetWeekSchedule(int kind) override { return m_store.GetWeekSchedule(kind); }
    const DayQuota& GetDayQuota(int kind) override { return m_store.GetDayQuota(kind); }
    void SetDayReport(int kind, int day, const DayUsageReport& report) override {
        m_store.SetDayReport(kind, day, report);
    }
    void SaveDayReport(int kind, int day) override { m_store.SaveDayReport(kind, day); }
    DayUsageReport GetDayReport(int kind, int day) override { return m_store.GetDayReport(kind, day); }
    // pOut goes through unchanged, so null only asks whether a listed program still runs.
    bool CollectRunningProcesses(std::vector<ProcessEntry>* pOut) override {
        return m_store.CollectRunningProcesses(pOut);
    }
    std::string RunningSoftwareNames() override;

private:
    CDataStore& m_store;
};

}  // namespace hk
