// The typed operations after start-up: their statements and transactions, mirrors against the
// database after saves that succeed and saves that fail, and locks held by another connection.

#include "StoreTestSupport.h"

#include <algorithm>

namespace hk::test {
namespace {

using Statements = std::vector<std::string>;

// Each test gets a store whose file an earlier store has already created, so the store under test
// starts on an existing file instead of building a new one.
class StoreOps : public StoreFixture {
protected:
    // The inner block's store is destroyed at its closing brace, so the file is fully written and
    // released before Restart opens it again.
    void SetUp() override {
        { CDataStore first(Options(m_dir)); }  // a started file
        Restart();
    }
};

// Builds the ",HourN=value" tail of a report UPDATE for all 24 hours in column order; with Hour[h]
// = h*10+1 it begins ",Hour0=1,Hour1=11".
std::string HourValues(const DayUsageReport& r) {
    std::string s;
    for (int h = 0; h < 24; ++h) s += ",Hour" + std::to_string(h) + "=" + std::to_string(r.Hour[h]);
    return s;
}

// SaveSystemInfo runs as one transaction: a row count, then a single UPDATE with no WHERE that
// writes the version, the password form and both flags.
TEST_F(StoreOps, SaveSystemInfoWritesAllFourColumnsInOneTransaction) {
    SystemInfoRecord& sys = m_store->GetSystemInfo();
    sys.IsTimeSync = 0;
    sys.IsVersionSync = 0;
    EXPECT_TRUE(m_store->SaveSystemInfo());
    EXPECT_EQ(m_trace.statements, (Statements{"BEGIN TRANSACTION", "SELECT COUNT(*) icount FROM SystemInfo ;",
                                              "UPDATE SystemInfo SET Version='V1.01',Password='" + sys.Password +
                                                  "',IsTimeSync=0,IsVersionSync=0;",
                                              "COMMIT TRANSACTION"}));
    // The password is compared inside SQL, so the check does not depend on printing the stored
    // form; the last field is 1 when they are equal.
    EXPECT_EQ(Db().One("SELECT Version, IsTimeSync, IsVersionSync, Password=" + std::string("'") + sys.Password +
                       "' FROM SystemInfo"),
              "V1.01|0|0|1");

    // With the table gone, the count query fails, so the save rolls back before any UPDATE and
    // reports false.
    Db().Exec("DROP TABLE SystemInfo");
    m_trace.Clear();
    EXPECT_FALSE(m_store->SaveSystemInfo());
    EXPECT_EQ(m_trace.statements, (Statements{"BEGIN TRANSACTION", "ROLLBACK TRANSACTION"}));
}

// SetWeekSchedule changes only the in-memory mirror, and no connection is opened until a save; a
// save then writes one UPDATE for each slot that differs from what was last saved.
TEST_F(StoreOps, ScheduleEditIsLiveAtOnceAndSaveWritesOnlyChangedSlots) {
    WeekSchedule s = m_store->GetWeekSchedule(kLimitPower);
    s.slot[2][5] = 1;
    m_store->SetWeekSchedule(kLimitPower, s);
    EXPECT_EQ(m_store->GetWeekSchedule(kLimitPower).slot[2][5], 1);  // before any save
    // Zero connections shows that the edit above reached no database.
    EXPECT_EQ(m_trace.connections, 0);
    EXPECT_EQ(Db().Int("SELECT SUM(Scheduling) FROM PowerWeekSchedulingInfo"), 0);

    // Only slot (2,5) was changed, so exactly one UPDATE follows the row-count check.
    m_store->SaveWeekSchedule(kLimitPower);
    EXPECT_EQ(m_trace.statements,
              (Statements{"BEGIN TRANSACTION", "SELECT COUNT(*) icount FROM PowerWeekSchedulingInfo ;",
                          "UPDATE PowerWeekSchedulingInfo SET Scheduling = 1 WHERE WeekDay=2 AND TimeSlot=5;",
                          "COMMIT TRANSACTION"}));
    EXPECT_EQ(Db().Rows("SELECT WeekDay, TimeSlot FROM PowerWeekSchedulingInfo WHERE Scheduling=1"),
              Statements{"2|5"});

    // Clearing the trace makes the next expectation see only the second save.
    m_trace.Clear();
    m_store->SaveWeekSchedule(kLimitPower);  // nothing differs: an empty transaction
    EXPECT_EQ(m_trace.statements, (Statements{"BEGIN TRANSACTION", "COMMIT TRANSACTION"}));

    // Every slot of s is set to 1, so all 7 × 32 = 224 Soft slots differ from their stored zeros;
    // they must be written as 224 UPDATEs inside a single transaction.
    for (auto& day : s.slot) std::fill(std::begin(day), std::end(day), 1);
    m_store->SetWeekSchedule(kLimitSoft, s);
    m_trace.Clear();
    m_store->SaveWeekSchedule(kLimitSoft);
    EXPECT_EQ(m_trace.CountPrefix("UPDATE SoftWeekSchedulingInfo SET Scheduling = 1 WHERE "), 224);
    EXPECT_EQ(m_trace.CountPrefix("BEGIN"), 1);
    EXPECT_EQ(m_trace.CountPrefix("COMMIT"), 1);
    // After Restart the values are read back from the file: the Soft slot (6,31) was saved, and
    // the Net table, which has its own rows, stays 0.
    Restart();
    EXPECT_EQ(m_store->GetWeekSchedule(kLimitSoft).slot[6][31], 1);
    EXPECT_EQ(m_store->GetWeekSchedule(kLimitNet).slot[6][31], 0);
}

// Unlike a schedule save, a quota save with no changed weekday ends in ROLLBACK instead of an
// empty commit, and it runs no count query.
TEST_F(StoreOps, QuotaSaveWritesChangedWeekdaysOrRollsBackWhenNoneDiffer) {
    m_store->SaveDayQuota(kLimitNet);
    EXPECT_EQ(m_trace.statements, (Statements{"BEGIN TRANSACTION", "ROLLBACK TRANSACTION"}));

    DayQuota q = m_store->GetDayQuota(kLimitNet);
    q.hours[4] = 3;
    m_store->SetDayQuota(kLimitNet, q);
    EXPECT_EQ(m_store->GetDayQuota(kLimitNet).hours[4], 3);
    m_trace.Clear();
    m_store->SaveDayQuota(kLimitNet);
    EXPECT_EQ(m_trace.statements, (Statements{"BEGIN TRANSACTION", "SELECT COUNT(*) icount FROM NetTimeLongInfo ;",
                                              "UPDATE NetTimeLongInfo SET TimeLong=3 WHERE WeekDay=4;",
                                              "COMMIT TRANSACTION"}));
    // group_concat in weekday order yields one digit per weekday 0..6; only weekday 4 was set to
    // 3.
    EXPECT_EQ(Db().One("SELECT group_concat(TimeLong, '') FROM (SELECT TimeLong FROM NetTimeLongInfo ORDER BY WeekDay)"),
              "0000300");
}

// The UPDATE takes its WHERE from the record's own DayNo, not from the slot index the caller
// passes; here both are 9.
TEST_F(StoreOps, SaveDayReportWritesTheRowNamedByTheRecord) {
    DayUsageReport r;
    r.YearNo = 2026;
    r.MonthNo = 12;
    r.DayNo = 9;
    r.DayCount = 3600;
    for (int h = 0; h < 24; ++h) r.Hour[h] = h * 10 + 1;
    m_store->SetDayReport(kLimitNet, 9, r);
    m_store->SaveDayReport(kLimitNet, 9);
    EXPECT_EQ(m_trace.statements,
              (Statements{"BEGIN TRANSACTION", "SELECT COUNT(*) icount FROM NetTimeReportInfo ;",
                          "UPDATE NetTimeReportInfo SET YearNo=2026,MonthNo=12,DayCount=3600" + HourValues(r) +
                              " WHERE DayNo=9;",
                          "COMMIT TRANSACTION"}));
    // Hour0 = 0*10+1 = 1 and Hour23 = 23*10+1 = 231.
    EXPECT_EQ(Db().One("SELECT YearNo, MonthNo, DayCount, Hour0, Hour23 FROM NetTimeReportInfo WHERE DayNo=9"),
              "2026|12|3600|1|231");
    // The Power report table, which belongs to another kind, receives no write.
    EXPECT_EQ(Db().Int("SELECT COUNT(*) FROM PowerTimeReportInfo WHERE DayCount<>0"), 0);

    // A slot the caller never stamped (DayNo 0) matches no row.
    DayUsageReport unstamped = r;
    // Slot 10 holds a record stamped DayNo 0. The database row for day 10 therefore never gets
    // DayCount 5, yet the mirror slot keeps the 5.
    unstamped.DayNo = 0;
    unstamped.DayCount = 5;
    m_store->SetDayReport(kLimitNet, 10, unstamped);
    m_store->SaveDayReport(kLimitNet, 10);
    EXPECT_EQ(Db().Int("SELECT COUNT(*) FROM NetTimeReportInfo WHERE DayCount=5"), 0);
    EXPECT_EQ(m_store->GetDayReport(kLimitNet, 10).DayCount, 5);
}

// Report days outside 1..31, kinds outside 1..3 and service IDs outside 1..3 are rejected before
// the database is touched, and getters return zeroed values for them.
TEST_F(StoreOps, OutOfRangeArgumentsTouchNothing) {
    DayUsageReport r;
    r.DayCount = 42;
    m_store->SetDayReport(kLimitNet, 0, r);
    m_store->SetDayReport(kLimitNet, 32, r);
    m_store->SetDayReport(4, 5, r);
    m_store->SaveDayReport(kLimitNet, 0);
    m_store->SaveDayReport(kLimitNet, 32);
    ServiceRecord svc{4, "Other", 1};
    m_store->SetServiceStatus(svc);
    EXPECT_EQ(m_trace.connections, 0);  // day 0 / 32 and service ID 4 open nothing

    // Another kind: the database is opened and closed, nothing runs.
    m_store->SaveWeekSchedule(0);
    m_store->SaveDayQuota(4);
    m_store->SaveDayReport(9, 5);
    EXPECT_EQ(m_trace.connections, 3);
    EXPECT_TRUE(m_trace.statements.empty());

    for (int kind : {0, 4}) {
        EXPECT_EQ(m_store->GetDayReport(kind, 5).DayCount, 0);
        EXPECT_EQ(m_store->GetWeekSchedule(kind).slot[0][0], 0);
        EXPECT_EQ(m_store->GetDayQuota(kind).hours[0], 0);
    }
    // Days 0, 32 and -1 all read as an empty report.
    for (int day : {0, 32, -1}) EXPECT_EQ(m_store->GetDayReport(kLimitNet, day).DayCount, 0);
    // All statuses are still 0, because SetServiceStatus with ID 4 changed no service.
    for (int id = 1; id <= 3; ++id) {
        ServiceRecord s;
        s.ID = id;
        m_store->GetService(s);
        EXPECT_EQ(s.Status, 0);
    }
    // GetService with an unknown ID leaves the caller's record exactly as it was passed in.
    ServiceRecord untouched{7, "keep", 9};
    m_store->GetService(untouched);
    EXPECT_EQ(untouched.Name, "keep");
}

// The mirror record is replaced whole, Name included, but the UPDATE carries only Status.
TEST_F(StoreOps, SetServiceStatusReplacesTheMirrorAndWritesOnlyTheStatus) {
    m_store->SetServiceStatus(ServiceRecord{2, "Other", 1});
    EXPECT_EQ(m_trace.statements, (Statements{"BEGIN TRANSACTION", "SELECT COUNT(*) icount FROM ServiceInfo ;",
                                              "UPDATE ServiceInfo SET Status=1 WHERE ID=2", "COMMIT TRANSACTION"}));
    ServiceRecord svc;
    svc.ID = 2;
    m_store->GetService(svc);
    EXPECT_EQ(svc.Name, "Other");
    EXPECT_EQ(svc.Status, 1);
    // Because only Status is written, the file keeps its own name while the mirror shows the
    // caller's, so the two can differ in Name.
    EXPECT_EQ(Db().One("SELECT Name, Status FROM ServiceInfo WHERE ID=2"), "PowerTmr|1");
}

// For the dropped Net schedule table, the save first recreates the table and its index and then
// commits. The UPDATEs match no rows in the empty table.
TEST_F(StoreOps, RemovedBaseTableIsRecreatedEmptyBySaves) {
    Db().Exec("DROP TABLE NetWeekSchedulingInfo");
    WeekSchedule s;
    s.slot[0][0] = 1;
    m_store->SetWeekSchedule(kLimitNet, s);
    m_store->SaveWeekSchedule(kLimitNet);
    // The CREATE TABLE comes first, ahead of BEGIN TRANSACTION.
    EXPECT_EQ(m_trace.statements.front(), ("CREATE TABLE NetWeekSchedulingInfo(WeekDay INTEGER NOT NULL,TimeSlot "
                                           "INTEGER NOT NULL,Scheduling INTEGER NOT NULL,PRIMARY KEY(WeekDay,TimeSlot));"));
    EXPECT_EQ(m_trace.statements.back(), "COMMIT TRANSACTION");
    // The save is not a seeding: the recreated table stays empty until the next start fills it.
    EXPECT_EQ(Db().One("SELECT COUNT(*) FROM NetWeekSchedulingInfo"), "0");
    // The save creates the table's index as well, not only the table.
    EXPECT_EQ(Db().Int("SELECT COUNT(*) FROM sqlite_master WHERE name='NetWeekSchedulingInfo_Index'"), 1);
}

// A dropped Soft schedule table or Power report table is not recreated by a save; the save rolls
// back instead.
TEST_F(StoreOps, SaveOnARemovedNonBaseTableRollsBackAndIsRetriedLater) {
    Db().Exec("DROP TABLE SoftWeekSchedulingInfo; DROP TABLE PowerTimeReportInfo;");
    WeekSchedule s;
    s.slot[1][1] = 1;
    s.slot[5][5] = 1;
    m_store->SetWeekSchedule(kLimitSoft, s);
    m_store->SaveWeekSchedule(kLimitSoft);
    EXPECT_EQ(m_trace.statements, (Statements{"BEGIN TRANSACTION", "ROLLBACK TRANSACTION"}));
    EXPECT_EQ(m_store->GetWeekSchedule(kLimitSoft).slot[5][5], 1);  // the live rules stay in force

    // Reading the mirror first keeps every other field of day 16 as loaded, so only DayCount
    // changes.
    DayUsageReport r = m_store->GetDayReport(kLimitPower, 16);
    r.DayCount = 60;
    m_store->SetDayReport(kLimitPower, 16, r);
    m_trace.Clear();
    m_store->SaveDayReport(kLimitPower, 16);
    EXPECT_EQ(m_trace.statements, (Statements{"BEGIN TRANSACTION", "ROLLBACK TRANSACTION"}));

    // The next start recreates the table; a save then writes every slot that is still unsaved.
    Restart();
    // The restarted mirror holds the recreated table's zeros, so s is set again to make (1,1) and
    // (5,5) differ, and both are written.
    m_store->SetWeekSchedule(kLimitSoft, s);
    m_store->SaveWeekSchedule(kLimitSoft);
    EXPECT_EQ(Db().Rows("SELECT WeekDay, TimeSlot FROM SoftWeekSchedulingInfo WHERE Scheduling=1 ORDER BY 1"),
              (Statements{"1|1", "5|5"}));
}

// A save that fails keeps its values marked unsaved, so the next save writes them.
TEST_F(StoreOps, FailedSavesAreWrittenByTheNextSave) {
    WeekSchedule s;
    s.slot[3][3] = 1;
    DayQuota q;
    q.hours[2] = 7;
    m_store->SetWeekSchedule(kLimitNet, s);
    m_store->SetDayQuota(kLimitNet, q);
    {
        RawDb writer(m_dir.Db());  // another process writing: our UPDATE meets its lock at once
        // BEGIN IMMEDIATE takes the write lock before any write is made, so both saves find the
        // file locked and each rolls back.
        writer.Exec("BEGIN IMMEDIATE");
        m_store->SaveWeekSchedule(kLimitNet);
        m_store->SaveDayQuota(kLimitNet);
        // Two saves, two rollbacks, and not a single commit.
        EXPECT_EQ(m_trace.CountPrefix("ROLLBACK TRANSACTION"), 2);
        EXPECT_EQ(m_trace.CountPrefix("COMMIT"), 0);
        // The writer commits inside the block, so its lock is gone before the checks below read
        // the file.
        writer.Exec("COMMIT");
    }
    // The file still holds zeros while the mirror keeps the edits.
    EXPECT_EQ(Db().Int("SELECT SUM(Scheduling) FROM NetWeekSchedulingInfo"), 0);
    EXPECT_EQ(Db().Int("SELECT SUM(TimeLong) FROM NetTimeLongInfo"), 0);
    EXPECT_EQ(m_store->GetWeekSchedule(kLimitNet).slot[3][3], 1);
    EXPECT_EQ(m_store->GetDayQuota(kLimitNet).hours[2], 7);

    // The failed saves left slot (3,3) and weekday 2's value 7 marked unsaved, so these retries
    // write them.
    m_store->SaveWeekSchedule(kLimitNet);
    m_store->SaveDayQuota(kLimitNet);
    EXPECT_EQ(Db().One("SELECT WeekDay, TimeSlot FROM NetWeekSchedulingInfo WHERE Scheduling=1"), "3|3");
    EXPECT_EQ(Db().One("SELECT WeekDay, TimeLong FROM NetTimeLongInfo WHERE TimeLong<>0"), "2|7");
}

// Another connection reads the file while the store commits: COMMIT is busy, retried once with a
// 200 ms busy timeout, and the changes stay unsaved when the reader still holds on.
TEST_F(StoreOps, CommitMeetingALongLockLeavesChangesUnsaved) {
    // The open read transaction holds a shared lock. A COMMIT that has writes cannot finish while
    // any reader holds one, so each commit reports busy.
    RawDb reader(m_dir.Db());
    reader.Exec("BEGIN");
    reader.One("SELECT COUNT(*) FROM SystemInfo");  // holds a shared lock until it ends

    WeekSchedule s;
    s.slot[0][1] = 1;
    m_store->SetWeekSchedule(kLimitNet, s);
    m_store->SaveWeekSchedule(kLimitNet);
    m_store->GetSystemInfo().IsTimeSync = 0;
    EXPECT_FALSE(m_store->SaveSystemInfo());
    EXPECT_EQ(m_trace.CountPrefix("COMMIT TRANSACTION"), 4);  // two operations, each tried twice
    reader.Exec("COMMIT");

    // Neither commit took effect: the schedule sum is still 0, and IsTimeSync still has the new
    // file's value of 1.
    EXPECT_EQ(Db().Int("SELECT SUM(Scheduling) FROM NetWeekSchedulingInfo"), 0);
    EXPECT_EQ(Db().Int("SELECT IsTimeSync FROM SystemInfo"), 1);
    m_trace.Clear();
    m_store->SaveWeekSchedule(kLimitNet);  // still unsaved, so written now
    // Exactly one UPDATE runs, because (0,1) is the only slot still unsaved.
    EXPECT_EQ(m_trace.CountPrefix("UPDATE"), 1);
    EXPECT_EQ(Db().Int("SELECT SUM(Scheduling) FROM NetWeekSchedulingInfo"), 1);
}

TEST_F(StoreOps, CommitRetrySucceedsWhenTheLockEndsInTime) {
    RawDb reader(m_dir.Db());
    reader.Exec("BEGIN");
    reader.One("SELECT COUNT(*) FROM SystemInfo");
    int commits = 0;
    // The hook sees each statement as the store issues it. The first COMMIT meets the reader's
    // lock, and the reader ends just as the second one, the retry, is issued.
    m_trace.onStatement = [&](const std::string& sql) {
        if (sql == "COMMIT TRANSACTION" && ++commits == 2) reader.Exec("COMMIT");  // gone before the retry
    };
    m_store->SetServiceStatus(ServiceRecord{1, "NetTmr", 1});
    // The hook captures locals by reference, so it is cleared while they are still alive.
    m_trace.onStatement = nullptr;
    // Exactly two commits: one that was busy and one retry that succeeded.
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(Db().Int("SELECT Status FROM ServiceInfo WHERE ID=1"), 1);
}

// A clear-text password left in the file is compared exactly. The first correct check replaces it,
// in both the file and the mirror, with a hashed form.
TEST_F(StoreOps, ClearPasswordFromAnOlderFileIsAcceptedOnceThenHashed) {
    Db().Exec("UPDATE SystemInfo SET Password='abc123'");
    Restart();
    EXPECT_FALSE(m_store->CheckPassword("ABC123"));  // letter case counts
    EXPECT_FALSE(m_store->CheckPassword("abc12"));
    // Checks are made against the mirror, so failing ones open no connection.
    EXPECT_EQ(m_trace.connections, 0);
    EXPECT_EQ(Db().One("SELECT Password FROM SystemInfo"), "abc123");  // a wrong password changes nothing

    EXPECT_TRUE(m_store->CheckPassword("abc123"));
    const std::string stored = Db().One("SELECT Password FROM SystemInfo");
    EXPECT_EQ(stored.rfind("$hk-argon2id$", 0), 0u) << stored;
    // The hashed form does not contain the clear text.
    EXPECT_EQ(stored.find("abc123"), std::string::npos);
    EXPECT_EQ(m_store->GetSystemInfo().Password, stored);

    Restart();  // now through the hash
    EXPECT_TRUE(m_store->CheckPassword("abc123"));
    EXPECT_FALSE(m_store->CheckPassword("abc124"));
    // A successful check against a hash does not rewrite the stored form.
    EXPECT_EQ(Db().One("SELECT Password FROM SystemInfo"), stored);
}

// ChangePassword stores a new hashed form; after Restart the new password verifies and an
// unrelated one does not.
TEST_F(StoreOps, ChangePasswordStoresANewHash) {
    const std::string before = Db().One("SELECT Password FROM SystemInfo");
    EXPECT_TRUE(m_store->ChangePassword("secret9"));
    const std::string after = Db().One("SELECT Password FROM SystemInfo");
    EXPECT_NE(after, before);
    EXPECT_EQ(after.find("secret9"), std::string::npos);
    Restart();
    EXPECT_TRUE(m_store->CheckPassword("secret9"));
    EXPECT_FALSE(m_store->CheckPassword("907318"));

    // Without the SystemInfo table, ChangePassword reports failure.
    Db().Exec("DROP TABLE SystemInfo");
    EXPECT_FALSE(m_store->ChangePassword("other12"));
}

}  // namespace
}  // namespace hk::test
