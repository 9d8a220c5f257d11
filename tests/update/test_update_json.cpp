// The two JSON readers of the update: the shared rules, the file list's own rules, and malformed
// replies that must never crash nor pass as a partial list.

#include "update/UpdateJson.h"

#include <gtest/gtest.h>

#include <random>

namespace hk {
namespace {

struct VersionCase {
    const char* json;
    bool ok;
    const char* version;
    int online;
};

TEST(UpdateJson, VersionReplyRules) {
    const std::string v40(40, 'v');
    const std::string v40json = "{\"version\":\"" + v40 + "\",\"online\":\"Y\"}";
    const VersionCase cases[] = {
        {"{}", true, "", 0},                                       // no keys: empty version
        {"{\"version\":\"V1.02\",\"online\":\"Y\"}", true, "V1.02", 1},
        {"{\"version\":\"V1.02\",\"online\":\"y\"}", true, "V1.02", 1},  // letter case ignored
        {"{\"version\":\"V1.02\",\"online\":\"N\"}", true, "V1.02", 0},
        {"{\"version\":\"V1.02\",\"online\":\"\"}", true, "V1.02", 0},
        {"{\"version\":\"V1.02\",\"online\":\"yes\"}", true, "V1.02", 0},
        {"{\"version\":\"V1.02\"}", true, "V1.02", 0},               // online absent
        {"{\"version\":null,\"online\":null}", true, "", 0},        // null is skipped
        {"{\"version\":\"V2\",\"other\":[1,2]}", true, "V2", 0},     // unknown keys ignored
        {"{\"version\":102,\"online\":\"Y\"}", false, "", 0},       // number where text is expected
        {"{\"version\":\"V2\",\"online\":true}", false, "", 0},
        {"{\"version\":[\"V2\"]}", false, "", 0},
        {"[\"V2\"]", false, "", 0},                                 // not an object
        {"\"V2\"", false, "", 0},
        {"{\"version\":\"V2\"} trailing", false, "", 0},            // the whole text must parse
        {"{\"version\":\"V2\",}", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        VersionReply r;
        r.nOnline = 7;
        ASSERT_EQ(ParseVersionReply(c.json, &r), c.ok);
        if (!c.ok) continue;
        EXPECT_STREQ(r.szVersion, c.version);
        EXPECT_EQ(r.nOnline, c.online);
    }
    VersionReply r;
    ASSERT_TRUE(ParseVersionReply(v40json, &r));
    EXPECT_EQ(std::string(r.szVersion), v40.substr(0, 31));  // cut to 31 bytes
}

TEST(UpdateJson, FileListReadsEntriesInOrder) {
    const std::string json = R"({"version":"V1.02","fileList":[
        {"fileName":"a.dat","saveTo":"app","fileSize":12,"url":"http://h/a","signature":"c2ln"},
        {"fileName":"b.dat","saveTo":"sys\\sub"},
        {"url":"http://h/c","extra":{"x":1}}]})";
    std::vector<FileListEntry> list;
    ASSERT_TRUE(ParseFileListReply(json, &list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].szFileName, "a.dat");
    EXPECT_STREQ(list[0].szSaveTo, "app");
    EXPECT_EQ(list[0].nFileSize, 12);
    EXPECT_STREQ(list[0].szUrl, "http://h/a");
    EXPECT_EQ(list[0].signature, "c2ln");
    EXPECT_STREQ(list[1].szSaveTo, "sys\\sub");
    EXPECT_EQ(list[1].nFileSize, 0);  // absent size is 0
    EXPECT_STREQ(list[2].szFileName, "");
    EXPECT_STREQ(list[2].szUrl, "http://h/c");
}

TEST(UpdateJson, FileListFieldsAreCut) {
    const std::string name(40, 'n'), saveTo = "app\\\\" + std::string(200, 's'), url(300, 'u');
    const std::string json = "{\"fileList\":[{\"fileName\":\"" + name + "\",\"saveTo\":\"" + saveTo +
                             "\\\\x\",\"url\":\"" + url + "\"}]}";
    std::vector<FileListEntry> list;
    ASSERT_TRUE(ParseFileListReply(json, &list));
    EXPECT_EQ(std::string(list[0].szFileName), name.substr(0, 31));
    EXPECT_EQ(std::string(list[0].szSaveTo).size(), 127u);
    EXPECT_EQ(std::string(list[0].szUrl), url.substr(0, 255));
}

TEST(UpdateJson, AbsentOrNullFileListIsAnEmptyList) {
    for (const char* json : {"{}", "{\"version\":\"V1.02\"}", "{\"fileList\":null}"}) {
        std::vector<FileListEntry> list(1);
        EXPECT_TRUE(ParseFileListReply(json, &list)) << json;
        EXPECT_TRUE(list.empty()) << json;
    }
}

TEST(UpdateJson, MalformedFileListsFailWholly) {
    const char* cases[] = {
        "{\"fileList\":[]}",                                           // must not be empty
        "{\"fileList\":{}}",                                           // must be an array
        "{\"fileList\":\"a.dat\"}",
        "{\"fileList\":[\"a.dat\"]}",                                  // elements must be objects
        "{\"fileList\":[{\"fileName\":\"a\"}, 5]}",                    // a bad element after a good one
        "{\"fileList\":[{\"fileName\":\"a\"},{\"fileName\":7}]}",
        "{\"fileList\":[{\"fileName\":\"a\",\"fileSize\":\"12\"}]}",   // text where a number is expected
        "{\"fileList\":[{\"fileName\":\"a\",\"fileSize\":1.5}]}",
        "{\"fileList\":[{\"fileName\":\"a\",\"fileSize\":-1}]}",       // no negative size
        "{\"fileList\":[{\"fileName\":\"a\",\"fileSize\":4294967296}]}",
        "{\"fileList\":[{\"fileName\":\"a\",\"url\":false}]}",
        "{\"fileList\":[{\"fileName\":\"a\",\"saveTo\":[]}]}",
        "{\"fileList\":[{\"fileName\":\"a\",\"signature\":1}]}",
        "{\"version\":1,\"fileList\":[{\"fileName\":\"a\"}]}",         // version is text even if unused
        "{\"fileList\":[{\"fileName\":\"a\"}]",                        // truncated
        "{\"fileList\":[{\"fileName\":\"a\"}]}}",
        "[{\"fileName\":\"a\"}]",
    };
    for (const char* json : cases) {
        std::vector<FileListEntry> list(2);
        EXPECT_FALSE(ParseFileListReply(json, &list)) << json;
        EXPECT_EQ(list.size(), 2u) << "output touched for " << json;
    }
}

// Random damage to valid replies: never a crash, and whatever the file list reader accepts is
// either the whole list, or parses because the damage kept it valid JSON of the right shape.
TEST(UpdateJson, RandomlyDamagedRepliesNeverCrash) {
    const std::string base = R"({"version":"V1.02","online":"Y","fileList":[)"
                             R"({"fileName":"a.dat","saveTo":"app","fileSize":12,"url":"http://h/a","signature":"c2ln"},)"
                             R"({"fileName":"b.dat","saveTo":"sys\\sub","fileSize":3,"url":"http://h/b"}]})";
    const std::string alphabet = "{}[]\",:0123456789.-eE \\nulltruefalse\x01\xff";
    std::mt19937 rng(12345);
    for (int i = 0; i < 20000; ++i) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t pos = rng() % (text.size() + 1);
            switch (rng() % 3) {
                case 0: text.insert(pos, 1, alphabet[rng() % alphabet.size()]); break;
                case 1: if (pos < text.size()) text.erase(pos, 1); break;
                default: if (pos < text.size()) text[pos] = alphabet[rng() % alphabet.size()]; break;
            }
        }
        VersionReply reply;
        ParseVersionReply(text, &reply);
        std::vector<FileListEntry> list;
        if (ParseFileListReply(text, &list)) {
            for (const auto& entry : list) {
                ASSERT_LT(std::strlen(entry.szFileName), sizeof entry.szFileName);
                ASSERT_GE(entry.nFileSize, 0);
            }
        }
    }
}

}  // namespace
}  // namespace hk
