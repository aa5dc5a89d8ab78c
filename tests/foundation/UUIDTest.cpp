#include "foundation/UUID.h"

#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

TEST(UUID, TextHasThePlatformShape)
{
    for (int i = 0; i < 200; ++i) {
        const std::string s = fnd::newUUIDString();
        ASSERT_EQ(s.size(), 36u) << s;
        for (size_t k = 0; k < s.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                ASSERT_EQ(s[k], '-') << s;
            else
                ASSERT_TRUE((s[k] >= '0' && s[k] <= '9') || (s[k] >= 'A' && s[k] <= 'F')) << s;
        }
        EXPECT_EQ(s[14], '4') << "version nibble: " << s;
        EXPECT_NE(std::string("89AB").find(s[19]), std::string::npos) << "variant: " << s;
    }
}

TEST(UUID, IdentifiersAreUniqueAndUseEveryRandomBit)
{
    std::unordered_set<std::string> seen;
    std::bitset<128> everSet, everClear;
    for (int i = 0; i < 20000; ++i) {
        const fnd::UUID id = fnd::UUID::create();
        EXPECT_TRUE(seen.insert(id.UUIDString()).second) << "duplicate " << id.UUIDString();
        for (size_t bit = 0; bit < 128; ++bit) {
            bool on = id.bytes()[bit / 8] >> (7 - bit % 8) & 1;
            (on ? everSet : everClear).set(bit);
        }
    }
    // 122 bits are random; the 4 version bits and 2 variant bits are fixed.
    const std::bitset<128> random = everSet & everClear;
    EXPECT_EQ(random.count(), 122u);
}

TEST(UUID, ReadsItsOwnTextBack)
{
    const fnd::UUID id = fnd::UUID::create();
    auto parsed = fnd::UUID::fromString(id.UUIDString());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, id);
    EXPECT_EQ(parsed->version(), 4);

    auto lower = fnd::UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->UUIDString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

    const std::vector<std::string> rejected = {
        "",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5",    // one short
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",  // one long
        "E621E1F8C-36C-495A-93FC-0C247A3E6E5F",   // dash moved
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",   // not hexadecimal
        "E621E1F8 C36C 495A 93FC 0C247A3E6E5F",
    };
    for (const std::string& text : rejected)
        EXPECT_FALSE(fnd::UUID::fromString(text)) << text;
}

}  // namespace
