// The connection's counting and the table statement functions on missing and empty tables.

#include "StoreTestSupport.h"

#include "store/CDbConnection.h"
#include "store/CQuotaTable.h"
#include "store/CReportTable.h"
#include "store/CScheduleTable.h"
#include "store/CServiceTable.h"
#include "store/CSystemInfoTable.h"

namespace hk::test {
namespace {

TEST(TableFunctions, MissingAndEmptyTables) {
    TempDir dir;
    CDbConnection db(Options(dir));
    ASSERT_TRUE(db.Execute("BEGIN TRANSACTION"));  // one sync for the whole test
    EXPECT_EQ(db.CountRows("NetTimeLongInfo"), -1);
    EXPECT_EQ(db.CountRows(""), -1);

    CQuotaTable quota(db, kLimitNet);
    EXPECT_EQ(quota.Count(), -1);
    DayQuota q;
    q.hours[0] = 5;
    EXPECT_TRUE(quota.Select(q));  // missing: success, record untouched
    EXPECT_EQ(q.hours[0], 5);
    EXPECT_FALSE(quota.Update(q, -1));

    EXPECT_TRUE(quota.Create());
    EXPECT_FALSE(quota.Create());  // exists already
    EXPECT_EQ(db.CountRows("NetTimeLongInfo"), 0);
    EXPECT_EQ(quota.Count(), -1);  // empty counts as missing
    EXPECT_TRUE(quota.Select(q));
    EXPECT_EQ(q.hours[0], 5);

    EXPECT_TRUE(quota.Insert(q));
    EXPECT_EQ(quota.Count(), 7);
    q.hours[0] = 1;
    q.hours[6] = 2;
    EXPECT_TRUE(quota.Update(q, -1));  // all seven rows
    DayQuota back;
    EXPECT_TRUE(quota.Select(back));
    EXPECT_EQ(back.hours[0] + back.hours[6], 3);
    EXPECT_FALSE(quota.Update(q, 7));

    // Inserts create a missing table first; updates and selects do not.
    SystemInfoRecord sys{"V1.01", "x", 1, 0};
    EXPECT_FALSE(CSystemInfoTable(db).Update(sys));
    EXPECT_TRUE(CSystemInfoTable(db).Insert(sys));
    EXPECT_EQ(CSystemInfoTable(db).Count(), 1);
    DayUsageReport r;
    r.DayNo = 4;
    EXPECT_FALSE(CReportTable(db, kLimitSoft).Update(r));
    EXPECT_TRUE(CReportTable(db, kLimitSoft).Insert(r));
    EXPECT_EQ(db.CountRows("SoftTimeReportInfo"), 1);
    ServiceRecord svc{2, "PowerTmr", 1};
    EXPECT_EQ(CServiceTable(db).Count(2), -1);
    EXPECT_TRUE(CServiceTable(db).Insert(svc));
    EXPECT_EQ(CServiceTable(db).Count(2), 1);
    EXPECT_EQ(CServiceTable(db).Count(3), 0);
    WeekSchedule s;
    EXPECT_TRUE(CScheduleTable(db, kLimitPower).Select(s));
    EXPECT_TRUE(CScheduleTable(db, kLimitPower).Insert(s));
    EXPECT_EQ(CScheduleTable(db, kLimitPower).Count(), 224);
    EXPECT_TRUE(db.Commit());
}

}  // namespace
}  // namespace hk::test
