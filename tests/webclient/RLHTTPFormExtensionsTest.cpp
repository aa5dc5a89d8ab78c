#include "webclient/RLHTTPFormExtensions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string formText(const std::map<std::string, std::string>& fields)
{
    auto data = dataAsWWWURLEncodedFormFromDictionary(fields);
    return {data.begin(), data.end()};
}

TEST(RLHTTPFormExtensionsTest, KeysAndValuesStayWholeFields)
{
    EXPECT_EQ(formText({{"a b", "c&d=e+f"}}), "a%20b=c%26d%3De%2Bf");
    EXPECT_EQ(formText({{"one", "1"}, {"two", "2?"}}), "one=1&two=2%3F");
    EXPECT_EQ(formText({{"k", "\xC3\xA9"}}), "k=%C3%A9");
    EXPECT_EQ(formText({{"k", ""}}), "k=");
    EXPECT_TRUE(dataAsWWWURLEncodedFormFromDictionary({}).empty());
}

}  // namespace
