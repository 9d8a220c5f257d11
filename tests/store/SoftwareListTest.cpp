// The software list: adding and removing programs (list and SoftwareInfo rows), and the
// running-process registry with a stand-in for the platform.

#include "StoreTestSupport.h"

#include "platform/IProcessPlatform.h"

#include <set>
#include <thread>

namespace hk::test {
namespace {

using Statements = std::vector<std::string>;

// Processes "run" while their id is in the set; the folder key is the path's folder, except
// that a program in /usr/bin is its own key.
class FakePlatform : public IProcessPlatform {
public:
    std::set<uint32_t> running;
    bool IsRunning(uint32_t pid) override { return running.count(pid) != 0; }
    std::string FolderKeyOf(const std::string& exePath) override {
        if (exePath.rfind("/usr/bin/", 0) == 0) return exePath;
        if (exePath.rfind("/unresolvable/", 0) == 0) return {};
        return exePath.substr(0, exePath.rfind('/') + 1);
    }
};

SoftwareEntry Entry(const std::string& name, const std::string& folder) {
    SoftwareEntry e;
    e.Name = name;
    e.InstallPath = folder;
    e.Publisher = "Pub";
    e.IconPath = folder + "icon.png";
    e.IconIndex = 1;
    e.SelectMark = 1;
    return e;
}

std::vector<std::string> Names(CDataStore& store) {
    std::lock_guard<std::mutex> lock(store.SoftwareListMutex());
    std::vector<std::string> names;
    for (const auto& e : store.GetSoftwareList()) names.push_back(e.Name);
    return names;
}

class SoftwareList_ : public StoreFixture {};

TEST_F(SoftwareList_, AddAppendsInOrderAndInsertsOneRowEach) {
    m_store->AddSoftware({Entry("Alpha", "/opt/alpha/")});
    EXPECT_EQ(m_trace.statements,
              (Statements{"BEGIN TRANSACTION", "SELECT COUNT(*) icount FROM SoftwareInfo ;",
                          "INSERT INTO SoftwareInfo (Name,InstallPath,Publisher,IconPath,IconIndex)  "
                          "VALUES('Alpha','/opt/alpha/','Pub','/opt/alpha/icon.png',1);",
                          "COMMIT TRANSACTION"}));
    EXPECT_TRUE(m_store->AddSoftware({Entry("Beta", "/opt/beta/"), Entry("Gamma", "/opt/gamma/")}));
    EXPECT_EQ(Names(*m_store), (Statements{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Db().Int("SELECT COUNT(*) FROM SoftwareInfo"), 3);
    Restart();
    EXPECT_EQ(Names(*m_store), (Statements{"Alpha", "Beta", "Gamma"}));
}

TEST_F(SoftwareList_, NamesWithQuotesAndNonAsciiBytesSurviveAndDelete) {
    const std::string quoted = "O'Brien's Game";
    const std::string utf8 = "\xe6\xb8\xb8\xe6\x88\x8f";   // UTF-8 text
    const std::string gbk = "\xd3\xce\xcf\xb7";            // GBK bytes, kept as they are
    m_store->AddSoftware({Entry(quoted, "/opt/it's/"), Entry(utf8, "/opt/" + utf8 + "/"), Entry(gbk, "/opt/g/")});
    EXPECT_EQ(m_trace.CountPrefix("INSERT INTO SoftwareInfo (Name,InstallPath,Publisher,IconPath,IconIndex)  "
                                  "VALUES('O''Brien''s Game','/opt/it''s/',"),
              1);
    Restart();
    EXPECT_EQ(Names(*m_store), (Statements{quoted, utf8, gbk}));
    {
        std::lock_guard<std::mutex> lock(m_store->SoftwareListMutex());
        EXPECT_EQ(m_store->GetSoftwareList().front().InstallPath, "/opt/it's/");
    }
    EXPECT_TRUE(m_store->RemoveSoftware(quoted));
    EXPECT_EQ(m_trace.statements, (Statements{"BEGIN TRANSACTION", "SELECT COUNT(*) icount FROM SoftwareInfo ;",
                                              "DELETE FROM SoftwareInfo WHERE Name='O''Brien''s Game'",
                                              "COMMIT TRANSACTION"}));
    EXPECT_EQ(Db().Int("SELECT COUNT(*) FROM SoftwareInfo"), 2);
    Restart();
    EXPECT_EQ(Names(*m_store), (Statements{utf8, gbk}));
}

TEST_F(SoftwareList_, RemoveIgnoresLetterCaseAndDeletesTheEntrysOwnName) {
    m_store->AddSoftware({Entry("Game", "/opt/game/"), Entry("Tool", "/opt/tool/")});
    m_trace.Clear();
    EXPECT_TRUE(m_store->RemoveSoftware("gAME"));
    EXPECT_EQ(m_trace.CountPrefix("DELETE FROM SoftwareInfo WHERE Name='Game'"), 1);
    EXPECT_EQ(Names(*m_store), Statements{"Tool"});
    EXPECT_EQ(Db().Rows("SELECT Name FROM SoftwareInfo"), Statements{"Tool"});

    m_trace.Clear();
    EXPECT_FALSE(m_store->RemoveSoftware("Game"));
    EXPECT_EQ(m_trace.connections, 0);
}

TEST_F(SoftwareList_, DatabaseFailuresLeaveTheListChangedAnyway) {
    // Names differing only in letter case are two rows for SQLite; an exact duplicate fails on
    // the key, silently, and the entry is still listed for this run.
    m_store->AddSoftware({Entry("Game", "/opt/game/"), Entry("GAME", "/opt/game2/"), Entry("Game", "/opt/x/")});
    EXPECT_EQ(Names(*m_store), (Statements{"Game", "GAME", "Game"}));
    EXPECT_EQ(Db().Rows("SELECT Name FROM SoftwareInfo ORDER BY InstallPath"), (Statements{"Game", "GAME"}));

    Db().Exec("DROP TABLE SoftwareInfo");
    EXPECT_TRUE(m_store->RemoveSoftware("game"));  // the delete fails, the entry goes all the same
    EXPECT_EQ(Names(*m_store), (Statements{"GAME", "Game"}));
}

TEST_F(SoftwareList_, AddedTextsAreCutToTheColumnWidths) {
    m_store->AddSoftware({Entry(std::string(70, 'n'), "/" + std::string(250, 'p') + "/")});
    std::lock_guard<std::mutex> lock(m_store->SoftwareListMutex());
    const SoftwareEntry& e = m_store->GetSoftwareList().front();
    EXPECT_EQ(e.Name.size(), 63u);
    EXPECT_EQ(e.InstallPath.size(), 199u);
    EXPECT_EQ(Db().One("SELECT length(Name), length(InstallPath) FROM SoftwareInfo"), "63|199");
}

TEST_F(SoftwareList_, RegistryFollowsFoldersWithThePlatform) {
    FakePlatform platform;
    m_store->SetProcessPlatform(&platform);
    m_store->AddSoftware({Entry("App", "/opt/app/"), Entry("AppBin", "/opt/app/bin/"), Entry("Edit", "/usr/bin/edit"),
                          Entry("Mixed", "/Opt/Mixed/")});
    struct Case {
        const char* path;
        uint32_t pid;
        bool result;
    };
    const Case registrations[] = {
        {"/opt/app/app", 100, true},
        {"/opt/app/app", 100, false},          // already attached
        {"/opt/app/helper", 101, true},
        {"/opt/app/bin/tool", 200, true},      // the bin folder's own entry, not the enclosing one
        {"/opt/app/lib/x/y", 300, false},      // a subfolder that is not listed
        {"/usr/bin/edit", 400, true},          // shared binary folder: the program file is the key
        {"/usr/bin/other", 401, false},
        {"/OPT/mixed/run", 500, true},         // letter case does not matter
        {"/opt/app/app", 0, false},            // id 0
        {"/unresolvable/app", 600, false},     // no key
        {"/nowhere/prog", 700, false},
    };
    for (const Case& c : registrations) EXPECT_EQ(m_store->RegisterProcess(c.path, c.pid), c.result) << c.path;
    {
        std::lock_guard<std::mutex> lock(m_store->SoftwareListMutex());
        std::vector<std::list<uint32_t>> lists;
        for (const auto& e : m_store->GetSoftwareList()) lists.push_back(e.processes);
        EXPECT_EQ(lists, (std::vector<std::list<uint32_t>>{{101, 100}, {200}, {400}, {500}}));  // newest first
    }

    EXPECT_TRUE(m_store->UnregisterProcess("/opt/app/other", 100));   // same folder, same id
    EXPECT_TRUE(m_store->UnregisterProcess("/opt/app/app", 999));     // not attached: nothing changes
    EXPECT_TRUE(m_store->UnregisterProcess("/nowhere/prog", 101));
    EXPECT_TRUE(m_store->RegisterProcess("/opt/app/app", 100));       // attachable again

    platform.running = {100, 200, 500};
    std::vector<ProcessEntry> out{{1, "earlier"}};
    EXPECT_TRUE(m_store->CollectRunningProcesses(&out));
    ASSERT_EQ(out.size(), 4u);  // appended after what the caller had, in list order
    EXPECT_EQ(out[0].Name, "earlier");
    EXPECT_EQ(out[1].pid, 100u);
    EXPECT_EQ(out[1].Name, "App");
    EXPECT_EQ(out[2].pid, 200u);
    EXPECT_EQ(out[2].Name, "AppBin");
    EXPECT_EQ(out[3].pid, 500u);
    EXPECT_EQ(out[3].Name, "Mixed");

    // Ended processes (101, 400) were dropped; the last running one ending makes it false.
    platform.running = {500};
    EXPECT_TRUE(m_store->CollectRunningProcesses(nullptr));
    platform.running.clear();
    EXPECT_FALSE(m_store->CollectRunningProcesses(nullptr));
    std::lock_guard<std::mutex> lock(m_store->SoftwareListMutex());
    for (const auto& e : m_store->GetSoftwareList()) EXPECT_TRUE(e.processes.empty()) << e.Name;
}

TEST_F(SoftwareList_, WithoutAPlatformFoldersAreTheirTextAndNothingRuns) {
    m_store->AddSoftware({Entry("App", "/opt/App/")});
    EXPECT_TRUE(m_store->RegisterProcess("/opt/app/run", 10));
    EXPECT_FALSE(m_store->RegisterProcess("/opt/app/sub/run", 11));
    EXPECT_FALSE(m_store->RegisterProcess("run", 12));
    std::vector<ProcessEntry> out;
    EXPECT_FALSE(m_store->CollectRunningProcesses(&out));
    EXPECT_TRUE(out.empty());
    std::lock_guard<std::mutex> lock(m_store->SoftwareListMutex());
    EXPECT_TRUE(m_store->GetSoftwareList().front().processes.empty());
}

// The process watch registers from its own threads while the main thread changes the list.
TEST_F(SoftwareList_, RegistrationFromOtherThreadsWhileTheListChanges) {
    FakePlatform platform;
    m_store->SetProcessPlatform(&platform);
    m_store->AddSoftware({Entry("App", "/opt/app/")});
    std::thread watcher([&] {
        for (uint32_t pid = 1; pid <= 2000; ++pid) {
            m_store->RegisterProcess("/opt/app/run", pid);
            if (pid % 2) m_store->UnregisterProcess("/opt/app/run", pid);
        }
    });
    for (int i = 0; i < 5; ++i) {
        m_store->AddSoftware({Entry("Other" + std::to_string(i), "/opt/other/")});
        m_store->RemoveSoftware("Other" + std::to_string(i));
    }
    watcher.join();
    std::lock_guard<std::mutex> lock(m_store->SoftwareListMutex());
    ASSERT_EQ(m_store->GetSoftwareList().size(), 1u);
    EXPECT_EQ(m_store->GetSoftwareList().front().processes.size(), 1000u);
}

}  // namespace
}  // namespace hk::test
