/*
 * Holds each statement as an SQLite printf format, which the table classes fill in through
 * CDbConnection's ExecuteFormat, Prepare or QueryInt. %Q writes a text quoted, with inner quotes
 * doubled, or NULL for a null pointer. %d writes an int, and %s inserts text unquoted. The order
 * of specifiers in each text fixes the order of the arguments its caller passes. Most tables have
 * a create, an index, an insert, an update and a select text, and most have a count.
 */
#pragma once
// Every statement text the store issues. The texts are part of the file format's contract with
// older and newer versions of the program, so they stay exactly as they are, blanks included.
// Texts for the three limit functions carry the table prefix ("Net", "Power", "Soft") as a
// leading %s; it is always one of the constants of KindPrefix, never outside input.

namespace hk::sql {

// Transactions and the generic count.
inline constexpr const char* kBegin = "BEGIN TRANSACTION";
// CDbConnection::Commit sends this and tries once more after SQLITE_BUSY.
inline constexpr const char* kCommit = "COMMIT TRANSACTION";
// Ends the open transaction and discards its changes.
inline constexpr const char* kRollback = "ROLLBACK TRANSACTION";
// The table name goes in unquoted through %s. Preparing fails on a missing table, which is how
// CountRows returns -1 for a missing table and 0 for an empty one. The single column is what
// QueryInt reads as column 0.
inline constexpr const char* kCountRows = "SELECT COUNT(*) icount FROM %s ;";

// SystemInfo.
inline constexpr const char* kSysCreate =
    "CREATE TABLE SystemInfo(Version VARCHAR(32),Password VARCHAR(32),IsTimeSync INTEGER NOT NULL,"
    "IsVersionSync INTEGER NOT NULL,PRIMARY KEY(Version));";
// Run right after the create by CSystemInfoTable::Create. Like CREATE TABLE, it fails when the
// name already exists.
inline constexpr const char* kSysIndex = "CREATE INDEX SystemInfo_Index ON SystemInfo(Version);";
// Column order Version, Password, IsTimeSync, IsVersionSync matches the arguments of
// CSystemInfoTable::Insert.
inline constexpr const char* kSysInsert =
    "INSERT INTO SystemInfo (Version,Password,IsTimeSync,IsVersionSync)  VALUES(%Q,%Q,%d,%d);";
// No WHERE clause: the values go into every row.
inline constexpr const char* kSysUpdate =
    "UPDATE SystemInfo SET Version=%Q,Password=%Q,IsTimeSync=%d,IsVersionSync=%d; ";
inline constexpr const char* kSysUpdateVersion = "UPDATE SystemInfo SET Version=%Q; ";
// Columns 0 to 3 in this order are what CSystemInfoTable::Select reads by index.
inline constexpr const char* kSysSelect = "SELECT Version,Password,IsTimeSync,IsVersionSync FROM SystemInfo;";
inline constexpr const char* kSysCount = "SELECT COUNT(*) icount FROM SystemInfo;";

// ServiceInfo.
inline constexpr const char* kSvcCreate =
    "CREATE TABLE ServiceInfo(ID INTEGER NOT NULL,Name VARCHAR(32),Status INTEGER NOT NULL,PRIMARY KEY(ID));";
inline constexpr const char* kSvcIndex = "CREATE INDEX ServiceInfo_Index ON ServiceInfo(ID);";
// Arguments: ID, then Name quoted, then Status.
inline constexpr const char* kSvcInsert = "INSERT INTO ServiceInfo (ID,Name,Status)  VALUES(%d,%Q,%d);";
// SET comes first, so Status is passed before ID.
inline constexpr const char* kSvcUpdate = "UPDATE ServiceInfo SET Status=%d WHERE ID=%d";
// ID is the primary key, so this yields at most one row.
inline constexpr const char* kSvcSelect = "SELECT Name,Status FROM ServiceInfo WHERE ID=%d;";
inline constexpr const char* kSvcCount = "SELECT COUNT(*) icount FROM ServiceInfo WHERE ID=%d;";

// Weekly schedules: %s is the table prefix.
inline constexpr const char* kSchedCreate =
    "CREATE TABLE %sWeekSchedulingInfo(WeekDay INTEGER NOT NULL,TimeSlot INTEGER NOT NULL,"
    "Scheduling INTEGER NOT NULL,PRIMARY KEY(WeekDay,TimeSlot));";
// The prefix appears twice, so callers pass it as two arguments.
inline constexpr const char* kSchedIndex =
    "CREATE INDEX %sWeekSchedulingInfo_Index ON %sWeekSchedulingInfo(WeekDay,TimeSlot);";
// Arguments after the prefix: weekday, slot, value.
inline constexpr const char* kSchedInsert =
    "INSERT INTO %sWeekSchedulingInfo (WeekDay,TimeSlot,Scheduling) VALUES(%d,%d,%d);";
// Value first, then weekday and slot, the same order as CScheduleTable::Update takes them.
inline constexpr const char* kSchedUpdate =
    "UPDATE %sWeekSchedulingInfo SET Scheduling = %d WHERE WeekDay=%d AND TimeSlot=%d;";
// No ORDER BY, so rows arrive in any order; Select places each one by its own WeekDay and
// TimeSlot.
inline constexpr const char* kSchedSelect = "SELECT WeekDay,TimeSlot,Scheduling FROM %sWeekSchedulingInfo;";
inline constexpr const char* kSchedCount = "SELECT COUNT(*) icount FROM %sWeekSchedulingInfo;";

// Daily quotas: %s is the table prefix.
inline constexpr const char* kQuotaCreate =
    "CREATE TABLE %sTimeLongInfo(WeekDay INTEGER NOT NULL,TimeLong INTEGER NOT NULL,PRIMARY KEY(WeekDay));";
// Like the schedule index, it takes the prefix twice.
inline constexpr const char* kQuotaIndex = "CREATE INDEX %sTimeLongInfo_Index ON %sTimeLongInfo(WeekDay);";
inline constexpr const char* kQuotaInsert = "INSERT INTO %sTimeLongInfo (WeekDay,TimeLong) VALUES(%d,%d);";
// Hours are passed before the weekday because SET precedes WHERE.
inline constexpr const char* kQuotaUpdate = "UPDATE %sTimeLongInfo SET TimeLong=%d WHERE WeekDay=%d;";
// Column 0 is WeekDay and column 1 is TimeLong.
inline constexpr const char* kQuotaSelect = "SELECT WeekDay,TimeLong FROM %sTimeLongInfo;";
inline constexpr const char* kQuotaCount = "SELECT COUNT(*) icount FROM %sTimeLongInfo;";

// Usage reports: %s is the table prefix.
inline constexpr const char* kReportCreate =
    "CREATE TABLE %sTimeReportInfo(YearNo INTEGER NOT NULL,MonthNo INTEGER NOT NULL"
    ",DayNo INTEGER NOT NULL,DayCount INTEGER NOT NULL,Hour0 INTEGER NOT NULL,Hour1 INTEGER NOT NULL"
    ",Hour2 INTEGER NOT NULL,Hour3 INTEGER NOT NULL,Hour4 INTEGER NOT NULL,Hour5 INTEGER NOT NULL"
    ",Hour6 INTEGER NOT NULL,Hour7 INTEGER NOT NULL,Hour8 INTEGER NOT NULL,Hour9 INTEGER NOT NULL"
    ",Hour10 INTEGER NOT NULL,Hour11 INTEGER NOT NULL,Hour12 INTEGER NOT NULL,Hour13 INTEGER NOT NULL"
    ",Hour14 INTEGER NOT NULL,Hour15 INTEGER NOT NULL,Hour16 INTEGER NOT NULL,Hour17 INTEGER NOT NULL"
    ",Hour18 INTEGER NOT NULL,Hour19 INTEGER NOT NULL,Hour20 INTEGER NOT NULL,Hour21 INTEGER NOT NULL"
    ",Hour22 INTEGER NOT NULL,Hour23 INTEGER NOT NULL,PRIMARY KEY(DayNo));";
// Takes the prefix twice.
inline constexpr const char* kReportIndex = "CREATE INDEX %sTimeReportInfo_Index ON %sTimeReportInfo(DayNo);";
// After the prefix come 28 integers: YearNo, MonthNo, DayNo, DayCount, then Hour0 to Hour23.
inline constexpr const char* kReportInsert =
    "INSERT INTO %sTimeReportInfo (YearNo,MonthNo,DayNo,DayCount,Hour0,Hour1,Hour2,Hour3,Hour4,Hour5"
    ",Hour6,Hour7,Hour8,Hour9,Hour10,Hour11,Hour12,Hour13,Hour14,Hour15,Hour16,Hour17,Hour18,Hour19"
    ",Hour20,Hour21,Hour22,Hour23) VALUES(%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d"
    ",%d,%d,%d,%d,%d,%d,%d,%d);";
// 27 SET values (YearNo, MonthNo, DayCount and 24 hours), then DayNo for the WHERE, giving 28
// integers in all.
inline constexpr const char* kReportUpdate =
    "UPDATE %sTimeReportInfo SET YearNo=%d,MonthNo=%d,DayCount=%d,Hour0=%d,Hour1=%d,Hour2=%d,Hour3=%d"
    ",Hour4=%d,Hour5=%d,Hour6=%d,Hour7=%d,Hour8=%d,Hour9=%d,Hour10=%d,Hour11=%d,Hour12=%d,Hour13=%d"
    ",Hour14=%d,Hour15=%d,Hour16=%d,Hour17=%d,Hour18=%d,Hour19=%d,Hour20=%d,Hour21=%d,Hour22=%d"
    ",Hour23=%d WHERE DayNo=%d;";
// DayNo is not selected; the caller already knows it. Columns 0 to 2 are YearNo, MonthNo and
// DayCount, and columns 3 to 26 are the hours.
inline constexpr const char* kReportSelect =
    "SELECT YearNo,MonthNo,DayCount,Hour0,Hour1,Hour2,Hour3,Hour4,Hour5,Hour6,Hour7,Hour8,Hour9"
    ",Hour10,Hour11,Hour12,Hour13,Hour14,Hour15,Hour16,Hour17,Hour18,Hour19,Hour20,Hour21,Hour22"
    ",Hour23 FROM %sTimeReportInfo WHERE DayNo=%d;";
// Counts every day's row, not just one DayNo.
inline constexpr const char* kReportCount = "SELECT COUNT(*) icount FROM %sTimeReportInfo;";

// SoftwareInfo (no count statement of its own).
inline constexpr const char* kSoftTable = "SoftwareInfo";
// Name is the primary key, so a second program with the same Name cannot be inserted.
inline constexpr const char* kSoftCreate =
    "CREATE TABLE SoftwareInfo(Name VARCHAR(64),InstallPath VARCHAR(200),Publisher VARCHAR(128),"
    "IconPath VARCHAR(200),IconIndex INTEGER NOT NULL,PRIMARY KEY(Name));";
inline constexpr const char* kSoftIndex = "CREATE INDEX SoftwareInfo_Index ON SoftwareInfo(Name);";
// Four quoted texts, then IconIndex.
inline constexpr const char* kSoftInsert =
    "INSERT INTO SoftwareInfo (Name,InstallPath,Publisher,IconPath,IconIndex)  VALUES(%Q,%Q,%Q,%Q,%d);";
// Uses SQLite's default comparison, so letter case must match.
inline constexpr const char* kSoftDelete = "DELETE FROM SoftwareInfo WHERE Name=%Q";
// Columns 0 to 4 in this order are what CSoftwareTable::Select reads by index.
inline constexpr const char* kSoftSelect = "SELECT Name,InstallPath,Publisher,IconPath,IconIndex FROM SoftwareInfo;";

// The table prefix of a limit function (1 network, 2 computer, 3 software); nullptr otherwise.
inline const char* KindPrefix(int kind) {
    switch (kind) {
        // Example: KindPrefix(1) with kQuotaCreate gives CREATE TABLE NetTimeLongInfo(...).
        case 1: return "Net";
        // Kind 2 gives the Power... table names, such as PowerTimeLongInfo.
        case 2: return "Power";
        // Kind 3 gives the Soft... table names, such as SoftTimeLongInfo.
        case 3: return "Soft";
        // Any kind other than 1 to 3 gets nullptr, so callers must pass one of those three.
        default: return nullptr;
    }
}

}  // namespace hk::sql
