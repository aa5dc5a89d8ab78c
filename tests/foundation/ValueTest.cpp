#include "foundation/Value.h"
#include "foundation/Error.h"
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <climits>

using fnd::Value;

TEST(Value, NumbersKeepTheirTypeButReadAsEachOther)
{
    Value real = 2.75;
    Value flag = true;
    Value integer = 42;
    EXPECT_TRUE(real.isReal());
    EXPECT_EQ(real.integerValue(), 2);  // a stored float read back as integer truncates
    EXPECT_TRUE(flag.isBool());
    EXPECT_EQ(flag.intValue(), 1);
    EXPECT_DOUBLE_EQ(integer.doubleValue(), 42.0);
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
}

TEST(Value, StringReadingsFollowThePlatform)
{
    struct Case {
        const char* text;
        bool flag;
        int64_t integer;
    };
    const Case cases[] = {
        {"YES", true, 0},  {"no", false, 0}, {"  12abc", true, 12}, {"-007", true, -7},
        {"0.9", false, 0}, {"", false, 0},   {"t", true, 0},        {"+0", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(c.text).boolValue(), c.flag) << c.text;
        EXPECT_EQ(Value(c.text).integerValue(), c.integer) << c.text;
    }
}

TEST(Value, DictionaryAndArrayAccessNeverFailsOnWrongTypes)
{
    Value d = Value::dictionary({{"a", 1}, {"list", Value::array({"x", 2.5})}});
    EXPECT_EQ(d["a"].intValue(), 1);
    EXPECT_TRUE(d["missing"].isNull());
    EXPECT_EQ(d["list"][1].doubleValue(), 2.5);
    EXPECT_TRUE(d["list"][7].isNull());
    EXPECT_TRUE(d["a"]["nested"].isNull());
    EXPECT_EQ(Value(5).string(), "");
    d.set("a", "replaced");
    d.remove("list");
    EXPECT_EQ(d.count(), 1u);
    EXPECT_EQ(d["a"].string(), "replaced");
}

TEST(Error, DescriptionFallsBackToDomainAndCode)
{
    EXPECT_EQ(fnd::Error::make("Disk", 28, "The disk is full.").localizedDescription(), "The disk is full.");
    fnd::Error bare{"NSCocoaErrorDomain", 4, {}};
    EXPECT_NE(bare.localizedDescription().find("NSCocoaErrorDomain error 4"), std::string::npos);
    fnd::Result<int> failed = bare;
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, 4);
}

TEST(Value, IntegersFromTwoToTheSixtyThreeUpAreTheUnsignedKind)
{
    const Value largest = 18446744073709551615ull;
    const Value justAbove = 9223372036854775808ull;
    EXPECT_EQ(largest.type(), Value::Type::UnsignedInteger);
    EXPECT_EQ(justAbove.type(), Value::Type::UnsignedInteger);
    EXPECT_EQ(Value(9223372036854775807ull).type(), Value::Type::Integer);
    EXPECT_EQ(Value(uint64_t{5}).type(), Value::Type::Integer);

    EXPECT_EQ(largest.unsignedIntegerValue(), 18446744073709551615ull);
    EXPECT_EQ(largest.integerValue(), INT64_MAX);  // saturates, never wraps to -1
    EXPECT_DOUBLE_EQ(largest.doubleValue(), 18446744073709551615.0);
    EXPECT_TRUE(largest.boolValue());
    EXPECT_TRUE(largest.isNumber());
    EXPECT_EQ(largest.description(), "18446744073709551615");
    EXPECT_STREQ(fnd::typeName(largest.type()), "unsigned integer");
    EXPECT_EQ(Value(-3).unsignedIntegerValue(), 0u);
    EXPECT_EQ(Value(7).unsignedIntegerValue(), 7u);

    // Compared by value: a real of the same value is equal, the saturated
    // signed maximum is not.
    EXPECT_EQ(justAbove, Value(9223372036854775808.0));
    EXPECT_EQ(largest, Value(18446744073709551615ull));
    EXPECT_NE(largest, Value(INT64_MAX));
    EXPECT_NE(largest, justAbove);
}

TEST(Value, TheUnsignedKindSurvivesPropertyListsAndKeyedArchives)
{
    const Value tree = Value::dictionary({{"big", 18446744073709551615ull}, {"small", 5}});
    auto text = fnd::PropertyList::stringWithPropertyList(tree);
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text->find("<integer>18446744073709551615</integer>"), std::string::npos);
    auto read = fnd::PropertyList::propertyListWithString(*text);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ((*read)["big"].type(), Value::Type::UnsignedInteger);
    EXPECT_EQ(*read, tree);

    auto archived = fnd::KeyedArchiver::archivedDataWithRootValue(tree);
    ASSERT_TRUE(archived.ok());
    auto unarchived = fnd::KeyedUnarchiver::unarchiveValueWithData(*archived);
    ASSERT_TRUE(unarchived.ok());
    EXPECT_EQ((*unarchived)["big"].unsignedIntegerValue(), 18446744073709551615ull);
}
