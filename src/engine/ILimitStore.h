#pragma once
// What a limit controller needs of the settings store. CDataStoreLimitStore adapts the real store.

#include "common/HkTypes.h"
#include "store/CDataStore.h"

#include <string>
#include <vector>

namespace hk {

class ILimitStore {
public:
    virtual ~ILimitStore() = default;
    virtual void GetService(ServiceRecord& record) = 0;            // record.ID selects the limit
    virtual void SetServiceStatus(const ServiceRecord& record) = 0; // writes the database
    // The live mirrors, read fresh at every computation.
    virtual const WeekSchedule& GetWeekSchedule(int kind) = 0;
    virtual const DayQuota& GetDayQuota(int kind) = 0;
    // The report mirror (day of month 1-31) and its database row.
    virtual void SetDayReport(int kind, int day, const DayUsageReport& report) = 0;
    virtual void SaveDayReport(int kind, int day) = 0;
    virtual DayUsageReport GetDayReport(int kind, int day) = 0;
    // Software limit: copies of the running listed processes (true when any runs), and the Name of
    // every list entry with a running process, each followed by CR LF, read under the list lock.
    virtual bool CollectRunningProcesses(std::vector<ProcessEntry>* pOut) = 0;
    virtual std::string RunningSoftwareNames() = 0;
};

}  // namespace hk
