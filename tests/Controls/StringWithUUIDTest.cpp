#include "Controls/StringWithUUID.h"

#include "foundation/UUID.h"

#include <gtest/gtest.h>

TEST(StringWithUUID, EachCallGivesANewIdentifierInItsTextForm)
{
    const std::string first = stringWithUUID();
    const std::string second = stringWithUUID();
    EXPECT_NE(first, second);
    for (const std::string& text : {first, second}) {
        EXPECT_EQ(text.size(), 36u) << text;
        auto parsed = fnd::UUID::fromString(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->UUIDString(), text) << "upper-case hexadecimal in groups of 8-4-4-4-12";
    }
}
