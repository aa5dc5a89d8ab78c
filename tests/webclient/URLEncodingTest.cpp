#include "webclient/OCURLEncodingAdditions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(URLEncoding, BothEncodingsFollowTheTable)
{
    struct Case {
        std::string input, parameter, url;
    };
    const Case cases[] = {
        {"a b&c=d", "a%20b%26c%3Dd", "a%20b%26c%3Dd"},
        {"/path:x?y", "%2Fpath%3Ax%3Fy", "/path:x%3Fy"},
        {"100%20", "100%2520", "100%2520"},
        {"~-._", "~-._", "~-._"},
        {"\xC3\xA9", "%C3%A9", "%C3%A9"},
        {"AZaz09", "AZaz09", "AZaz09"},
        {"@!$'()*,;", "%40%21%24%27%28%29%2A%2C%3B", "@!$'()*,;"},
        {"#[]", "%23%5B%5D", "#[]"},
        {"?=&+", "%3F%3D%26%2B", "%3F%3D%26%2B"},
        {"\"\\`<>^{|}", "%22%5C%60%3C%3E%5E%7B%7C%7D", "%22%5C%60%3C%3E%5E%7B%7C%7D"},
        {std::string("\t\n\x7F\0", 4), "%09%0A%7F%00", "%09%0A%7F%00"},
        {"\xF0\x9F\x98\x80", "%F0%9F%98%80", "%F0%9F%98%80"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(encodedURLParameterString(c.input), c.parameter);
        EXPECT_EQ(encodedURLString(c.input), c.url);
        EXPECT_EQ(decodedURLString(c.parameter), c.input);
    }
    // Every byte outside the unreserved set is escaped by the parameter encoding.
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        bool unreserved = std::isalnum(b) || b == '-' || b == '.' || b == '_' || b == '~';
        EXPECT_EQ(encodedURLParameterString(one).size(), unreserved ? 1u : 3u) << b;
    }
}

TEST(URLEncoding, DecodingRejectsMalformedEscapesAndBrokenUTF8)
{
    EXPECT_EQ(decodedURLString("a%2Bb+c"), "a+b+c");
    EXPECT_EQ(decodedURLString("%c3%a9"), "\xC3\xA9");  // lower-case hexadecimal digits decode too
    const char* rejected[] = {
        "%E9",  // a lone Latin-1 byte is not UTF-8
        "%",
        "abc%",
        "%4",
        "%G1",
        "%4g",
        "%%41",
        "%C3",           // a sequence cut short
        "%C0%AF",        // overlong "/"
        "%ED%A0%80",     // an encoded surrogate
        "%80",           // a lone continuation byte
        "%F4%90%80%80",  // beyond U+10FFFF
        "\xE9",          // raw invalid bytes in the text itself
    };
    for (const char* text : rejected)
        EXPECT_EQ(decodedURLString(text), std::nullopt) << text;
}

TEST(URLEncoding, QuotesAndQueries)
{
    const std::pair<std::string, std::string> quotes[] = {
        {"\"abc\"", "abc"}, {"\"abc", "abc"}, {"abc\"", "abc"}, {"\"", ""},
        {"", ""},           {"abc", "abc"},   {"a\"b", "a\"b"}, {"\"\"\"", "\""},
    };
    for (const auto& [input, expected] : quotes)
        EXPECT_EQ(removeQuotes(input), expected) << input;

    EXPECT_EQ(URLStringWithoutQuery("http://example.com/a?b=c&d=e"), "http://example.com/a");
    EXPECT_EQ(URLStringWithoutQuery("http://example.com/a?"), "http://example.com/a");
    EXPECT_EQ(URLStringWithoutQuery("http://example.com/a#frag"), "http://example.com/a#frag");
    EXPECT_EQ(URLStringWithoutQuery("http://example.com/a?x?y"), "http://example.com/a");
}

}  // namespace
