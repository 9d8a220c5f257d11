// The stored password form.

#include "store/CPasswordHash.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

// Cost arguments for Hash. The memory value appears in the form divided by 1024, so 8192 becomes
// m=8 and 16384 becomes m=16.
constexpr unsigned long long kOps = 1;
constexpr size_t kMem = 8192;

TEST(PasswordHash, FormCarriesMarkerCostSaltAndDigestAndVerifies) {
    const std::string a = CPasswordHash::Hash("907318", kOps, kMem);
    const std::string b = CPasswordHash::Hash("907318", kOps, kMem);
    EXPECT_NE(a, b);  // a new random salt each time
    // The prefix records the costs used, which lets Verify recompute with them.
    ASSERT_EQ(a.rfind("$hk-argon2id$o=1,m=8$", 0), 0u) << a;
    const std::string tail = a.substr(std::string("$hk-argon2id$o=1,m=8$").size());
    ASSERT_EQ(tail.size(), 32u + 1u + 64u);  // 16-byte salt, '$', 32-byte digest, in hex
    EXPECT_EQ(tail[32], '$');
    EXPECT_EQ(tail.find_first_not_of("0123456789abcdef$"), std::string::npos);

    EXPECT_TRUE(CPasswordHash::IsHashed(a));
    EXPECT_TRUE(CPasswordHash::Verify(a, "907318"));
    EXPECT_TRUE(CPasswordHash::Verify(b, "907318"));
    // Wrong inputs include one changed final digit, an empty string, one extra character and one
    // missing character.
    for (const char* wrong : {"907319", "", "9073180", "90731"}) EXPECT_FALSE(CPasswordHash::Verify(a, wrong)) << wrong;

    // A form made with another cost still verifies: the cost travels with it.
    const std::string costly = CPasswordHash::Hash("pass", 2, 16384);
    EXPECT_EQ(costly.rfind("$hk-argon2id$o=2,m=16$", 0), 0u);
    EXPECT_TRUE(CPasswordHash::Verify(costly, "pass"));
}

// Each case breaks a single part: marker, digest length, hex text, cost range, field order or
// separators. Since the good form verifies with the same password, every failure comes from the
// form alone.
TEST(PasswordHash, MalformedFormsNeverVerify) {
    const std::string good = CPasswordHash::Hash("pw1234", kOps, kMem);
    const size_t head = std::string("$hk-argon2id$o=1,m=8$").size();
    const std::string salt = good.substr(head, 32), digest = good.substr(head + 33);
    const std::string cases[] = {
        "$hk-argon2id$",
        good.substr(0, good.size() - 1),                             // digest too short
        "$hk-argon2id$o=1,m=8$" + salt + "$" + digest + "00",        // digest too long
        "$hk-argon2id$o=1,m=8$" + salt + "$" + digest.substr(0, 63) + "g",
        "$hk-argon2id$o=0,m=8$" + salt + "$" + digest,               // cost below the minimum
        "$hk-argon2id$o=1000,m=8$" + salt + "$" + digest,            // absurd cost
        "$hk-argon2id$o=1,m=999999999999$" + salt + "$" + digest,
        "$hk-argon2id$m=8,o=1$" + salt + "$" + digest,
        "$hk-argon2id$o=1,m=8$" + salt + digest,
        "$hk-argon2id$o=1,m=8$$" + salt + "$" + digest,
    };
    for (const std::string& form : cases) EXPECT_FALSE(CPasswordHash::Verify(form, "pw1234")) << form;
    EXPECT_TRUE(CPasswordHash::Verify(good, "pw1234"));
}

// EqualsClear is exact: letter case, an extra character and the empty string all fail.
TEST(PasswordHash, ClearComparisonIsExact) {
    EXPECT_FALSE(CPasswordHash::IsHashed("907318"));
    EXPECT_TRUE(CPasswordHash::EqualsClear("907318", "907318"));
    EXPECT_FALSE(CPasswordHash::EqualsClear("Secret", "secret"));
    EXPECT_FALSE(CPasswordHash::EqualsClear("907318", "9073181"));
    EXPECT_FALSE(CPasswordHash::EqualsClear("907318", ""));
}

}  // namespace
}  // namespace hk
