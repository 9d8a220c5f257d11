// The pending-operations list and `--apply-pending`: atomic replacement, missing sources, failures
// that stay for the next start.

#include "platform/PendingOps.h"
#include "update/UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace hk {
namespace {

using test::CScratchDir;
using test::FileExists;
using test::ReadFile;
using test::WriteFile;

// Delete leaves the target empty.
PendingOp Move(const std::string& from, const std::string& to) { return {PendingOp::Kind::Move, from, to}; }
PendingOp Delete(const std::string& path) { return {PendingOp::Kind::Delete, path, {}}; }

TEST(PendingOps, ListRoundTripsAnyPathAndAppends) {
    CScratchDir dir;
    const std::string list = PendingListPath(dir.Path());
    EXPECT_EQ(list, dir / "hourkeep.pending");
    std::vector<PendingOp> ops;
    // A list that does not exist reads as success with no operations.
    EXPECT_TRUE(ReadPendingOps(list, &ops));  // no list: nothing pending
    EXPECT_TRUE(ops.empty());
    // The path holds a tab, a newline, a carriage return and a literal %20, and it must come back
    // byte for byte.
    const std::string odd = dir / "tab\there%20\nnew\rline";
    ASSERT_TRUE(AddPendingOps(list, {Move(odd, dir / "t")}));
    // The second call appends to the list, so both operations come back in the order they were
    // added.
    ASSERT_TRUE(AddPendingOps(list, {Delete(dir / "gone")}));
    ASSERT_TRUE(ReadPendingOps(list, &ops));
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].from, odd);
    EXPECT_EQ(ops[0].to, dir / "t");
    EXPECT_EQ(ops[1].kind, PendingOp::Kind::Delete);
    // The explicit length 3 keeps the embedded NUL, which must be refused.
    EXPECT_FALSE(AddPendingOps(list, {Move(std::string("a\0b", 3), "c")}));
    struct stat st {};
    ASSERT_EQ(::stat(list.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);  // only its owner may change what replaces the program
}

// Of five operations, the move from "missing" and the delete of "never-there" are skipped, and
// three are done. "keep" is written after scheduling and must stay, because its source is absent.
// Once everything has been handled, the list file is removed.
TEST(PendingOps, ApplyReplacesTargetsAndToleratesMissingSources) {
    CScratchDir dir;
    const std::string list = PendingListPath(dir.Path());
    WriteFile(dir / "new-prog", "program v2");
    WriteFile(dir / "prog", "program v1");
    ::chmod((dir / "prog").c_str(), 0755);
    WriteFile(dir / "new-data", "data v2");
    WriteFile(dir / "old-log", "x");
    ASSERT_TRUE(AddPendingOps(list, {Move(dir / "missing", dir / "keep"), Move(dir / "new-prog", dir / "prog"),
                                     Move(dir / "new-data", dir / "data"), Delete(dir / "old-log"),
                                     Delete(dir / "never-there")}));
    WriteFile(dir / "keep", "untouched");
    PendingApplyResult r;
    EXPECT_TRUE(ApplyPendingOps(list, &r));
    EXPECT_EQ(r.nDone, 3);
    EXPECT_EQ(r.nSkipped, 2);
    EXPECT_EQ(r.nFailed, 0);
    EXPECT_EQ(ReadFile(dir / "prog"), "program v2");
    EXPECT_EQ(ReadFile(dir / "data"), "data v2");
    EXPECT_EQ(ReadFile(dir / "keep"), "untouched");
    EXPECT_FALSE(FileExists(dir / "new-prog"));
    EXPECT_FALSE(FileExists(dir / "old-log"));
    EXPECT_FALSE(FileExists(list));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "prog").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);  // a replaced program stays executable
    EXPECT_TRUE(ApplyPendingOps(list));   // nothing pending is success
}

// The move into no-such-dir fails, but the next operation still runs. Only the failed one is
// written back for the next start.
TEST(PendingOps, FailedOperationsStayForTheNextStart) {
    CScratchDir dir;
    const std::string list = PendingListPath(dir.Path());
    WriteFile(dir / "a-new", "a");
    WriteFile(dir / "b-new", "b");
    ASSERT_TRUE(AddPendingOps(list, {Move(dir / "a-new", dir / "no-such-dir/a"), Move(dir / "b-new", dir / "b")}));
    PendingApplyResult r;
    EXPECT_FALSE(ApplyPendingOps(list, &r));
    EXPECT_EQ(r.nFailed, 1);
    EXPECT_EQ(ReadFile(dir / "b"), "b");
    std::vector<PendingOp> left;
    ASSERT_TRUE(ReadPendingOps(list, &left));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].to, dir / "no-such-dir/a");
}

// None of the four texts is accepted, and neither applying nor appending may change the file.
TEST(PendingOps, MalformedListIsNeitherAppliedNorOverwritten) {
    CScratchDir dir;
    const std::string list = PendingListPath(dir.Path());
    for (const char* text : {"garbage\n", "hourkeep-pending 1\nmove\tonly-one\n", "hourkeep-pending 1\nmove\ta%zz\tb\n",
                             "hourkeep-pending 1\nrename\ta\tb\n"}) {
        WriteFile(list, text);
        EXPECT_FALSE(ApplyPendingOps(list)) << text;
        EXPECT_FALSE(AddPendingOps(list, {Delete(dir / "x")})) << text;
        EXPECT_EQ(ReadFile(list), text);
    }
}

}  // namespace
}  // namespace hk
