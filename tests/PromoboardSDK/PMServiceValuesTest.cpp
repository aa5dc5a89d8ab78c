#include "PromoboardSDK/service/PMServiceValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// A service value as the text the client compares (a session id, a badge
// reply's fields): integers of every size by their exact digits.
TEST(PMServiceValuesTest, DescribeWritesNumbersByTheirDigits)
{
    const std::pair<fnd::Value, std::string> cases[] = {
        {fnd::Value("abc"), "abc"},
        {fnd::Value(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {fnd::Value(uint64_t{9223372036854775808U}), "9223372036854775808"},
        {fnd::Value(uint64_t{18446744073709551615U}), "18446744073709551615"},
        {fnd::Value(12.0), "12"},
        {fnd::Value(true), "1"},
        {fnd::Value(), ""},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(pm_values::describe(value), text) << value.description();
    EXPECT_EQ(pm_values::integer(fnd::Value(uint64_t{18446744073709551615U})), std::nullopt) << "beyond int64's range";
}

}  // namespace
