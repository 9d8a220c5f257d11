// Start-up of the store: the schema and default rows of a new file, loading an existing file,
// the repairs a start makes, and today's usage-report row.

#include "StoreTestSupport.h"

#include <fstream>
#include <iterator>
#include <map>

namespace hk::test {
namespace {

// Replaces every "Net" in the template with the prefix, so that "NetTimeLongInfo" with "Power"
// becomes "PowerTimeLongInfo". The search resumes after the inserted text, so the replacement
// itself is never scanned again.
std::string ReplacePrefix(std::string text, const std::string& prefix) {
    for (size_t p = text.find("Net"); p != std::string::npos; p = text.find("Net", p + prefix.size()))
        text.replace(p, 3, prefix);
    return text;
}

// Builds n zeros joined by commas, so ZeroList(3) is "0,0,0".
std::string ZeroList(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? ",0" : "0";
    return s;
}

// Every object of a new file with the text that created it.
std::map<std::string, std::string> ExpectedSchema() {
    std::map<std::string, std::string> m;
    m["SystemInfo"] =
        "CREATE TABLE SystemInfo(Version VARCHAR(32),Password VARCHAR(32),IsTimeSync INTEGER NOT NULL,IsVersionSync "
        "INTEGER NOT NULL,PRIMARY KEY(Version));";
    m["SystemInfo_Index"] = "CREATE INDEX SystemInfo_Index ON SystemInfo(Version);";
    m["ServiceInfo"] =
        "CREATE TABLE ServiceInfo(ID INTEGER NOT NULL,Name VARCHAR(32),Status INTEGER NOT NULL,PRIMARY KEY(ID));";
    m["ServiceInfo_Index"] = "CREATE INDEX ServiceInfo_Index ON ServiceInfo(ID);";
    m["SoftwareInfo"] =
        "CREATE TABLE SoftwareInfo(Name VARCHAR(64),InstallPath VARCHAR(200),Publisher VARCHAR(128),IconPath "
        "VARCHAR(200),IconIndex INTEGER NOT NULL,PRIMARY KEY(Name));";
    m["SoftwareInfo_Index"] = "CREATE INDEX SoftwareInfo_Index ON SoftwareInfo(Name);";
    // The templates are written for Net and copied below for each prefix.
    const std::string sched =
        "CREATE TABLE NetWeekSchedulingInfo(WeekDay INTEGER NOT NULL,TimeSlot INTEGER NOT NULL,Scheduling INTEGER "
        "NOT NULL,PRIMARY KEY(WeekDay,TimeSlot));";
    const std::string schedIdx = "CREATE INDEX NetWeekSchedulingInfo_Index ON NetWeekSchedulingInfo(WeekDay,TimeSlot);";
    const std::string quota =
        "CREATE TABLE NetTimeLongInfo(WeekDay INTEGER NOT NULL,TimeLong INTEGER NOT NULL,PRIMARY KEY(WeekDay));";
    const std::string quotaIdx = "CREATE INDEX NetTimeLongInfo_Index ON NetTimeLongInfo(WeekDay);";
    std::string report =
        "CREATE TABLE NetTimeReportInfo(YearNo INTEGER NOT NULL,MonthNo INTEGER NOT NULL,DayNo INTEGER NOT "
        "NULL,DayCount INTEGER NOT NULL";
    // The 24 hour columns follow DayCount, and the primary key is DayNo alone.
    for (int h = 0; h < 24; ++h) report += ",Hour" + std::to_string(h) + " INTEGER NOT NULL";
    report += ",PRIMARY KEY(DayNo));";
    const std::string reportIdx = "CREATE INDEX NetTimeReportInfo_Index ON NetTimeReportInfo(DayNo);";
    // 3 prefixes × 6 objects, plus 6 for the settings, service and software tables, gives 24
    // objects: 12 tables and 12 indexes.
    for (const char* p : {"Net", "Power", "Soft"}) {
        const std::string P = p;
        m[P + "WeekSchedulingInfo"] = ReplacePrefix(sched, P);
        m[P + "WeekSchedulingInfo_Index"] = ReplacePrefix(schedIdx, P);
        m[P + "TimeLongInfo"] = ReplacePrefix(quota, P);
        m[P + "TimeLongInfo_Index"] = ReplacePrefix(quotaIdx, P);
        m[P + "TimeReportInfo"] = ReplacePrefix(report, P);
        m[P + "TimeReportInfo_Index"] = ReplacePrefix(reportIdx, P);
    }
    return m;
}

// The objects of the file (SQLite's own automatic indexes aside), with their creation text.
std::map<std::string, std::string> ActualSchema(RawDb& db) {
    std::map<std::string, std::string> m;
    // The filter skips SQLite's automatic primary-key indexes, which have no creation text.
    for (const auto& row : db.Rows("SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL")) {
        // Rows come back as "name|sql" and are split at the first bar.
        const auto bar = row.find('|');
        m[row.substr(0, bar)] = row.substr(bar + 1) + ";";  // SQLite keeps the text without its ';'
    }
    return m;
}

TEST(StoreStartup, NewFileHoldsExactlyTheSchemaAndDefaultRows) {
    TempDir dir;
    SqlTrace trace;
    CDataStore store(Options(dir, &trace));
    EXPECT_TRUE(store.IsNewDatabase());
    // The whole first start uses a single connection.
    EXPECT_EQ(trace.connections, 1);

    RawDb db(dir.Db());
    // Map equality means no extra object exists and every creation text matches exactly.
    EXPECT_EQ(ActualSchema(db), ExpectedSchema());
    // ESCAPE makes '_' literal; a bare '_' in LIKE matches any one character.
    EXPECT_EQ(db.Int("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE '%\\_Index' ESCAPE '\\'"),
              12);

    // 224 is 7 weekdays × 32 slots, and 31 is one report row per day of a month.
    const std::map<std::string, int> rowCounts = {
        {"SystemInfo", 1},          {"ServiceInfo", 3},         {"SoftwareInfo", 0},
        {"NetWeekSchedulingInfo", 224}, {"PowerWeekSchedulingInfo", 224}, {"SoftWeekSchedulingInfo", 224},
        {"NetTimeLongInfo", 7},     {"PowerTimeLongInfo", 7},   {"SoftTimeLongInfo", 7},
        {"NetTimeReportInfo", 31},  {"PowerTimeReportInfo", 31}, {"SoftTimeReportInfo", 31}};
    for (const auto& [table, n] : rowCounts) EXPECT_EQ(db.Int("SELECT COUNT(*) FROM " + table), n) << table;

    for (const char* p : {"Net", "Power", "Soft"}) {
        const std::string P = p;
        // The expected "0|7|32|0|31" means all slots are off, 7 weekdays exist and the slots run
        // from 0 to 31.
        EXPECT_EQ(db.One("SELECT SUM(Scheduling), COUNT(DISTINCT WeekDay), COUNT(DISTINCT TimeSlot), MIN(TimeSlot), "
                         "MAX(TimeSlot) FROM " + P + "WeekSchedulingInfo"),
                  "0|7|32|0|31");
        EXPECT_EQ(db.One("SELECT SUM(TimeLong), MIN(WeekDay), MAX(WeekDay) FROM " + P + "TimeLongInfo"), "0|0|6");
        EXPECT_EQ(db.One("SELECT MIN(DayNo), MAX(DayNo), SUM(DayCount) FROM " + P + "TimeReportInfo"), "1|31|0");
        // Only today's row (the 16th) carries a date.
        EXPECT_EQ(db.Rows("SELECT DayNo, YearNo, MonthNo FROM " + P + "TimeReportInfo WHERE YearNo<>0 OR MonthNo<>0"),
                  std::vector<std::string>{"16|2026|12"});
    }
    // The three services have fixed IDs and names and start with status 0.
    EXPECT_EQ(db.Rows("SELECT ID, Name, Status FROM ServiceInfo ORDER BY ID"),
              (std::vector<std::string>{"1|NetTmr|0", "2|PowerTmr|0", "3|SoftTmr|0"}));

    const std::string settings = db.One("SELECT Version, IsTimeSync, IsVersionSync FROM SystemInfo");
    EXPECT_EQ(settings, "V1.01|1|1");
    const std::string password = db.One("SELECT Password FROM SystemInfo");
    EXPECT_EQ(password.rfind("$hk-argon2id$", 0), 0u) << password;
    // The first-run password appears nowhere in the file.
    std::ifstream file(dir.Db(), std::ios::binary);
    // The raw file bytes are read, so the first-run password must be absent everywhere in the
    // file, not only in the table.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("907318"), std::string::npos);

    // The first-run password still verifies through the stored hash.
    EXPECT_TRUE(store.CheckPassword("907318"));
    EXPECT_FALSE(store.CheckPassword("907319"));
    EXPECT_EQ(store.GetSystemInfo().Version, "V1.01");
    EXPECT_EQ(store.GetDayReport(kLimitSoft, 16).YearNo, 2026);
}

TEST(StoreStartup, NewFileStatementsRunInOneTransactionWithTheExactTexts) {
    TempDir dir;
    SqlTrace trace;
    CDataStore store(Options(dir, &trace));
    const auto& s = trace.statements;
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), "BEGIN TRANSACTION");
    EXPECT_EQ(s.back(), "COMMIT TRANSACTION");
    EXPECT_EQ(trace.CountPrefix("BEGIN"), 1);
    EXPECT_EQ(trace.CountPrefix("COMMIT"), 1);
    EXPECT_EQ(trace.CountPrefix("CREATE TABLE"), 12);
    EXPECT_EQ(trace.CountPrefix("CREATE INDEX"), 12);
    // 1 settings row + 3 services + 3×224 slots + 3×7 quotas + 3×31 report rows = 790 INSERTs.
    EXPECT_EQ(trace.CountPrefix("INSERT"), 1 + 3 + 3 * 224 + 3 * 7 + 3 * 31);
    EXPECT_EQ(trace.CountPrefix("UPDATE"), 3);  // today's report row of each limit

    auto has = [&](const std::string& text) { return std::find(s.begin(), s.end(), text) != s.end(); };
    EXPECT_TRUE(has("INSERT INTO ServiceInfo (ID,Name,Status)  VALUES(2,'PowerTmr',0);"));
    EXPECT_TRUE(has("INSERT INTO SoftWeekSchedulingInfo (WeekDay,TimeSlot,Scheduling) VALUES(6,31,0);"));
    EXPECT_TRUE(has("INSERT INTO PowerTimeLongInfo (WeekDay,TimeLong) VALUES(6,0);"));
    std::string hours, hourSet;
    for (int h = 0; h < 24; ++h) {
        hours += ",Hour" + std::to_string(h);
        hourSet += ",Hour" + std::to_string(h) + "=0";
    }
    // Report rows are inserted with YearNo and MonthNo 0; ZeroList(25) covers DayCount plus the 24
    // hours.
    EXPECT_TRUE(has("INSERT INTO NetTimeReportInfo (YearNo,MonthNo,DayNo,DayCount" + hours + ") VALUES(0,0,31," +
                    ZeroList(25) + ");"));
    // Today's row gets its date from a later UPDATE, not from its INSERT.
    EXPECT_TRUE(has("UPDATE SoftTimeReportInfo SET YearNo=2026,MonthNo=12,DayCount=0" + hourSet + " WHERE DayNo=16;"));
    const std::string sysInsert = "INSERT INTO SystemInfo (Version,Password,IsTimeSync,IsVersionSync)  VALUES('V1.01','$hk-argon2id$";
    // There is exactly one settings INSERT, and its password is already in hashed form.
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [&](const std::string& t) { return t.rfind(sysInsert, 0) == 0; }), 1);
}

// A second start only reads the file, and values edited directly in the file show up in the
// mirror.
TEST(StoreStartup, SecondStartCreatesAndWritesNothingAndLoadsStoredValues) {
    TempDir dir;
    { CDataStore first(Options(dir)); }
    {
        RawDb db(dir.Db());
        db.Exec("UPDATE SystemInfo SET IsTimeSync=0");
        db.Exec("UPDATE PowerWeekSchedulingInfo SET Scheduling=1 WHERE WeekDay=3 AND TimeSlot=7");
        db.Exec("UPDATE SoftTimeLongInfo SET TimeLong=5 WHERE WeekDay=6");
        db.Exec("UPDATE ServiceInfo SET Status=1 WHERE ID=3");
        db.Exec("UPDATE PowerTimeReportInfo SET DayCount=77, Hour9=77 WHERE DayNo=16");
        db.Exec("INSERT INTO SoftwareInfo VALUES('Game','/opt/game/','Pub','/opt/game/icon.png',2)");
    }
    SqlTrace trace;
    CDataStore store(Options(dir, &trace));
    EXPECT_FALSE(store.IsNewDatabase());
    for (const char* verb : {"CREATE", "INSERT", "UPDATE", "DELETE"}) EXPECT_EQ(trace.CountPrefix(verb), 0) << verb;

    EXPECT_EQ(store.GetSystemInfo().IsTimeSync, 0);
    EXPECT_EQ(store.GetWeekSchedule(kLimitPower).slot[3][7], 1);
    // The Power edit stays in Power's own schedule.
    EXPECT_EQ(store.GetWeekSchedule(kLimitNet).slot[3][7], 0);
    EXPECT_EQ(store.GetDayQuota(kLimitSoft).hours[6], 5);
    ServiceRecord svc;
    svc.ID = 3;
    store.GetService(svc);
    EXPECT_EQ(svc.Name, "SoftTmr");
    EXPECT_EQ(svc.Status, 1);
    const DayUsageReport r = store.GetDayReport(kLimitPower, 16);
    EXPECT_EQ(r.DayCount, 77);
    EXPECT_EQ(r.Hour[9], 77);
    std::lock_guard<std::mutex> lock(store.SoftwareListMutex());
    ASSERT_EQ(store.GetSoftwareList().size(), 1u);
    const SoftwareEntry& e = store.GetSoftwareList().front();
    EXPECT_EQ(e.Name + e.InstallPath + e.Publisher + e.IconPath, "Game/opt/game/Pub/opt/game/icon.png");
    EXPECT_EQ(e.IconIndex, 2);
    // SoftwareInfo has no SelectMark column; entries loaded from the file carry 3.
    EXPECT_EQ(e.SelectMark, 3);
    EXPECT_TRUE(e.processes.empty());
}

TEST(StoreStartup, RepairsAndVersionText) {
    struct Case {
        const char* name;
        const char* change;  // applied to a started file before the next start
        bool isNew;
        const char* query;   // checked after the next start
        const char* expected;
    };
    // Dropping ServiceInfo or SystemInfo makes the start count as new. Dropping ServiceInfo
    // reseeds the services but keeps IsTimeSync 0, so the settings row is not rewritten. A version
    // that differs only in letter case is kept, and any other version is replaced. A dropped
    // schedule, quota or report table is recreated with its default rows without the start
    // counting as new.
    const Case cases[] = {
        {"service table removed", "DROP TABLE ServiceInfo; UPDATE SystemInfo SET IsTimeSync=0", true,
         "SELECT (SELECT group_concat(ID||Name||Status) FROM ServiceInfo) || '/' || (SELECT IsTimeSync FROM SystemInfo)"
         " || '/' || (SELECT COUNT(*) FROM sqlite_master WHERE name='ServiceInfo_Index')",
         "1NetTmr0,2PowerTmr0,3SoftTmr0/0/1"},
        {"settings table removed", "DROP TABLE SystemInfo", true, "SELECT Version||IsTimeSync FROM SystemInfo",
         "V1.011"},
        {"version differing in letter case is kept", "UPDATE SystemInfo SET Version='v1.01'", false,
         "SELECT Version FROM SystemInfo", "v1.01"},
        {"other version is renewed", "UPDATE SystemInfo SET Version='V0.99'", false,
         "SELECT Version FROM SystemInfo", "V1.01"},
        {"software schedule removed", "DROP TABLE SoftWeekSchedulingInfo", false,
         "SELECT COUNT(*)||'/'||SUM(Scheduling)||'/'||(SELECT COUNT(*) FROM sqlite_master WHERE "
         "name='SoftWeekSchedulingInfo_Index') FROM SoftWeekSchedulingInfo",
         "224/0/1"},
        {"power quota removed", "DROP TABLE PowerTimeLongInfo", false,
         "SELECT COUNT(*)||'/'||SUM(TimeLong) FROM PowerTimeLongInfo", "7/0"},
        {"report table removed", "DROP TABLE NetTimeReportInfo", false,
         "SELECT COUNT(*)||'/'||(SELECT YearNo||MonthNo FROM NetTimeReportInfo WHERE DayNo=16) FROM NetTimeReportInfo",
         "31/202612"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        { CDataStore first(Options(dir)); }
        // The temporary connection closes at the end of the statement, before the next store opens
        // the file.
        RawDb(dir.Db()).Exec(c.change);
        CDataStore store(Options(dir));
        EXPECT_EQ(store.IsNewDatabase(), c.isNew);
        EXPECT_EQ(RawDb(dir.Db()).One(c.query), c.expected);
    }
}

TEST(StoreStartup, EachLimitReadsItsOwnReportTable) {
    TempDir dir;
    { CDataStore first(Options(dir)); }
    {
        RawDb db(dir.Db());
        db.Exec("UPDATE NetTimeReportInfo SET YearNo=2026, MonthNo=12, DayCount=11, Hour23=1 WHERE DayNo=3");
        db.Exec("UPDATE PowerTimeReportInfo SET YearNo=2026, MonthNo=12, DayCount=22, Hour23=2 WHERE DayNo=3");
        db.Exec("UPDATE SoftTimeReportInfo SET YearNo=2026, MonthNo=11, DayCount=33, Hour23=3 WHERE DayNo=3");
    }
    CDataStore store(Options(dir));
    // Each row holds {DayCount, Hour23, MonthNo} for kinds 1, 2 and 3.
    const int expected[3][3] = {{11, 1, 12}, {22, 2, 12}, {33, 3, 11}};
    for (int k = 1; k <= 3; ++k) {
        const DayUsageReport r = store.GetDayReport(k, 3);
        EXPECT_EQ(r.DayNo, 3);
        EXPECT_EQ(r.DayCount, expected[k - 1][0]) << k;
        EXPECT_EQ(r.Hour[23], expected[k - 1][1]) << k;
        EXPECT_EQ(r.MonthNo, expected[k - 1][2]) << k;  // another day: an earlier month stays as it is
    }
}

// At start-up, today's report row is zeroed and stamped with today's year and month when its
// stored year or month differs. A row of the current month keeps its counts.
TEST(StoreStartup, TodaysReportRowFromAnEarlierMonthIsClearedAndStamped) {
    struct Case {
        const char* name;
        int rowYear, rowMonth, rowDay;  // the stored row
        int year, month, day;           // today
        bool cleared;
    };
    // In the last case YearNo 0 never equals today's year, so the never-used row is cleared as
    // well.
    const Case cases[] = {
        {"same month keeps its counts", 2026, 12, 16, 2026, 12, 16, false},
        {"previous month", 2026, 11, 16, 2026, 12, 16, true},
        {"same month of last year", 2025, 12, 16, 2026, 12, 16, true},
        {"31st used two months ago", 2026, 10, 31, 2026, 12, 31, true},
        {"never used row", 0, 0, 5, 2026, 12, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        { CDataStore first(Options(dir, nullptr, 2026, 1, 1)); }
        {
            RawDb db(dir.Db());
            db.Exec("UPDATE PowerTimeReportInfo SET YearNo=" + std::to_string(c.rowYear) +
                    ", MonthNo=" + std::to_string(c.rowMonth) + ", DayCount=900, Hour10=900 WHERE DayNo=" +
                    std::to_string(c.rowDay));
            // A neighbouring day of an old month is left until its own day comes.
            db.Exec("UPDATE PowerTimeReportInfo SET YearNo=2026, MonthNo=11, DayCount=5 WHERE DayNo=" +
                    std::to_string(c.rowDay == 1 ? 2 : c.rowDay - 1));
        }
        // The last three Options arguments give this start's year, month and day.
        CDataStore store(Options(dir, nullptr, c.year, c.month, c.day));
        const DayUsageReport r = store.GetDayReport(kLimitPower, c.day);
        const std::string row = RawDb(dir.Db()).One("SELECT YearNo, MonthNo, DayNo, DayCount, Hour10 FROM "
                                                    "PowerTimeReportInfo WHERE DayNo=" + std::to_string(c.day));
        // A cleared row carries today's date with DayCount and Hour10 at 0, both in the file and
        // in the mirror.
        if (c.cleared) {
            EXPECT_EQ(row, std::to_string(c.year) + "|" + std::to_string(c.month) + "|" + std::to_string(c.day) + "|0|0");
            EXPECT_EQ(r.DayCount, 0);
            EXPECT_EQ(r.Hour[10], 0);
            EXPECT_EQ(r.YearNo, c.year);
            EXPECT_EQ(r.MonthNo, c.month);
        } else {
            // A row of the same month is left exactly as it was stored.
            EXPECT_EQ(row, "2026|12|16|900|900");
            EXPECT_EQ(r.DayCount, 900);
        }
        EXPECT_EQ(r.DayNo, c.day);
        // The neighbouring day is rowDay − 1, or 2 when rowDay is 1; for row day 16 it is 15.
        const int other = c.rowDay == 1 ? 2 : c.rowDay - 1;
        EXPECT_EQ(store.GetDayReport(kLimitPower, other).DayCount, 5);
        EXPECT_EQ(store.GetDayReport(kLimitPower, other).MonthNo, 11);
    }
}

// Rows whose WeekDay lies outside 0..6, or whose TimeSlot lies outside 0..31, are skipped while
// loading, and in-grid rows still load.
TEST(StoreStartup, RowsOutsideTheGridAreSkipped) {
    TempDir dir;
    { CDataStore first(Options(dir)); }
    {
        RawDb db(dir.Db());
        for (const char* p : {"Net", "Soft"}) {
            const std::string P = p;
            // Each row has one coordinate outside the 7 × 32 grid: weekday 7, −1 or 1000000, or
            // slot 32 or −5.
            db.Exec("INSERT INTO " + P + "WeekSchedulingInfo VALUES(7,0,1),(0,32,1),(-1,3,1),(2,-5,1),(1000000,0,1)");
            db.Exec("UPDATE " + P + "WeekSchedulingInfo SET Scheduling=1 WHERE WeekDay=6 AND TimeSlot=31");
            db.Exec("INSERT INTO " + P + "TimeLongInfo VALUES(7,9),(-1,9),(100000,9)");
            db.Exec("UPDATE " + P + "TimeLongInfo SET TimeLong=4 WHERE WeekDay=6");
        }
    }
    CDataStore store(Options(dir));
    for (int kind : {kLimitNet, kLimitPower, kLimitSoft}) {
        int sum = 0;
        for (auto& day : store.GetWeekSchedule(kind).slot)
            for (int v : day) sum += v;
        int hours = 0;
        for (int h : store.GetDayQuota(kind).hours) hours += h;
        // Only Net and Soft were edited: the sum of 1 comes from (6,31), and the 4 comes from
        // weekday 6.
        const bool edited = kind != kLimitPower;
        EXPECT_EQ(sum, edited ? 1 : 0) << kind;
        EXPECT_EQ(hours, edited ? 4 : 0) << kind;
    }
    EXPECT_EQ(store.GetDayReport(kLimitNet, 1).YearNo, 0);  // the mirror after the schedules is intact
}

TEST(StoreStartup, LongTextsAreCutToTheirFieldWidths) {
    TempDir dir;
    { CDataStore first(Options(dir)); }
    {
        RawDb db(dir.Db());
        // 40 characters are cut to 31, one less than the column's declared width of 32. The other
        // widths follow the same rule: 64→63, 200→199, 128→127.
        db.Exec("UPDATE ServiceInfo SET Name='" + std::string(40, 'n') + "' WHERE ID=1");
        db.Exec("INSERT INTO SoftwareInfo VALUES('" + std::string(80, 'a') + "','" + std::string(250, 'p') + "','" +
                std::string(150, 'u') + "','" + std::string(220, 'i') + "',0)");
        // A cut keeps UTF-8 characters whole; GBK bytes from an older file are cut at the width,
        // not walked back as if they were UTF-8 (which could eat the whole name).
        std::string utf8 = "a", gbk;
        // One 'a' followed by 30 three-byte characters is 91 bytes. The cut keeps 'a' plus 20
        // whole characters, 61 bytes, because 21 characters would need 64.
        for (int i = 0; i < 30; ++i) utf8 += "\xe6\xb8\xb8";
        // 70 bytes that are cut straight at the 63-byte width.
        for (int i = 0; i < 35; ++i) gbk += "\xb0\xa1";
        db.Exec("INSERT INTO SoftwareInfo VALUES('" + utf8 + "','/opt/u/','','',0)");
        db.Exec("INSERT INTO SoftwareInfo VALUES('" + gbk + "','/opt/g/','','',0)");
    }
    CDataStore store(Options(dir));
    ServiceRecord svc;
    svc.ID = 1;
    store.GetService(svc);
    EXPECT_EQ(svc.Name, std::string(31, 'n'));
    std::lock_guard<std::mutex> lock(store.SoftwareListMutex());
    // Entries load in insertion order, so the long-text row comes first and the GBK row last.
    ASSERT_EQ(store.GetSoftwareList().size(), 3u);
    const SoftwareEntry& e = store.GetSoftwareList().front();
    EXPECT_EQ(e.Name, std::string(63, 'a'));
    EXPECT_EQ(e.InstallPath, std::string(199, 'p'));
    EXPECT_EQ(e.Publisher, std::string(127, 'u'));
    EXPECT_EQ(e.IconPath, std::string(199, 'i'));
    EXPECT_EQ(std::next(store.GetSoftwareList().begin())->Name.size(), 61u);  // 'a' and 20 whole characters
    EXPECT_EQ(store.GetSoftwareList().back().Name.size(), 63u);
}

}  // namespace
}  // namespace hk::test
