/*
 * Tests CAppConfig's compiled-in defaults and its line-by-line parsing of override text, with an
 * error message for each rejected line. Also covers splitting of the NTP server list and loading
 * hourkeep.conf from a folder. Each case builds a fresh CAppConfig, so no parsed value carries
 * over between cases.
 */
#include "common/CAppConfig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using hk::CAppConfig;

TEST(AppConfig, DefaultsAreCompiledIn) {
    CAppConfig cfg;
    EXPECT_EQ(cfg.Get(CAppConfig::kFirstRunPassword), "907318");
    EXPECT_FALSE(cfg.Get(CAppConfig::kUpdateServer).empty());
    EXPECT_EQ(cfg.NtpServerList().size(), 3u);
    // An unknown key reads as an empty string rather than failing.
    EXPECT_EQ(cfg.Get("NoSuchKey"), "");
}

TEST(AppConfig, ParsesOverridesAndReportsBadLines) {
    struct Case {
        const char* text;
        bool ok;
        const char* key;
        const char* value;
    } cases[] = {
        {"UpdateServer = http://127.0.0.1:8080\n", true, "UpdateServer", "http://127.0.0.1:8080"},
        {"  # comment\n\nFirstRunPassword=1234abcd  \r\n", true, "FirstRunPassword", "1234abcd"},
        {"NtpServers = a, b:1234 ,,c", true, "NtpServers", "a, b:1234 ,,c"},
        {"SysDir = /opt/x = y", true, "SysDir", "/opt/x = y"},
        {"no equals sign", false, "SysDir", HK_TEST_DEFAULT_SYS_DIR},
        {"Unknown = 1", false, "SysDir", HK_TEST_DEFAULT_SYS_DIR},
        {"= value", false, "SysDir", HK_TEST_DEFAULT_SYS_DIR},
    };
    // ParseText's result and the emptiness of err must agree, and a rejected line leaves SysDir at
    // HK_TEST_DEFAULT_SYS_DIR. The cases show three rules. Only the first '=' splits key from
    // value. Surrounding spaces and a trailing CR are trimmed. Comment and blank lines are
    // skipped.
    for (const auto& c : cases) {
        CAppConfig cfg;
        std::string err;
        EXPECT_EQ(cfg.ParseText(c.text, &err), c.ok) << c.text;
        EXPECT_EQ(err.empty(), c.ok) << c.text;
        EXPECT_EQ(cfg.Get(c.key), c.value) << c.text;
    }
}

TEST(AppConfig, NtpListIsTrimmedAndSkipsEmptyItems) {
    CAppConfig cfg;
    // Spaces around each item are trimmed and the empty item between the two commas is dropped: "
    // a, b:1234 ,,c " gives a, b:1234 and c.
    cfg.Set(CAppConfig::kNtpServers, " a, b:1234 ,,c ");
    EXPECT_EQ(cfg.NtpServerList(), (std::vector<std::string>{"a", "b:1234", "c"}));
}

TEST(AppConfig, LoadsFileBesideTheProgramAndKeepsGoodLines) {
    const hk::test::CTempDir tmp;
    ASSERT_FALSE(tmp.Path().empty());
    const std::filesystem::path dir = tmp.Path();
    std::string err;
    // With no file present the defaults stand and err stays empty.
    EXPECT_EQ(CAppConfig::LoadFromDir(dir.string(), &err).Get(CAppConfig::kFirstRunPassword), "907318");
    EXPECT_TRUE(err.empty()) << "a missing file is no error";

    std::ofstream(dir / "hourkeep.conf") << "VendorSite = http://127.0.0.1:9\nbogus line\n";
    const CAppConfig cfg = CAppConfig::LoadFromDir(dir.string(), &err);
    EXPECT_EQ(cfg.Get(CAppConfig::kVendorSite), "http://127.0.0.1:9");
    // The bad second line is reported by its number, while the good first line still takes effect.
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
}
