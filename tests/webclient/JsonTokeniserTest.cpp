#include "JsonTestSupport.h"

#include "webclient/QJJsonTokeniser.h"

#include <gtest/gtest.h>

namespace {

using fnd::Value;

struct Read {
    int token;
    QJJsonTokenValue value;
    std::string error;
    size_t index;  // the read position afterwards
};

Read readOne(std::string_view bytes)
{
    QJJsonTokeniser tokeniser;
    tokeniser.appendData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    Read r;
    r.token = tokeniser.getToken(&r.value);
    r.error = tokeniser.error();
    r.index = tokeniser.stream().index();
    return r;
}

TEST(JsonTokeniser, Numbers)
{
    const std::pair<const char*, Value> cases[] = {
        {"1.5,", 1.5},     {"10,", 10},
        {"-0,", 0},        {"0,", 0},
        {"-12]", -12},     {"12345678901234567890,", 12345678901234567890.0},
        {"1e127,", 1e127}, {"1.5e-127,", 1.5e-127},
        {"2E-3 ", 0.002},  {"7e+1}", 70.0},
    };
    for (const auto& [text, value] : cases) {
        Read r = readOne(text);
        ASSERT_EQ(r.token, QJJsonTokenNumber) << text << ": " << r.error;
        EXPECT_TRUE(json_test::identical(r.value.number, value)) << text << " gave " << r.value.number.description();
        // The character after the number is not consumed.
        EXPECT_EQ(r.index, std::string_view(text).size() - 1) << text;
    }
    const std::pair<const char*, const char*> failures[] = {
        {"01,", "Leading zero is illegal in number"},
        {"+1,", "Leading + is illegal in number"},
        {"1.,", "No digits after decimal point"},
        {"1e,", "No digits in exponent"},
        {"1e+,", "No digits in exponent"},
        {"-,", "No digits after initial minus"},
        {"1e128,", "Exponent out of range"},
        {"1.5e-128,", "Exponent out of range"},
        {"123456789012345678901234567890123456789,", "Precision is too high"},
    };
    for (const auto& [text, message] : failures) {
        Read r = readOne(text);
        EXPECT_EQ(r.token, QJJsonTokenError) << text;
        EXPECT_EQ(r.error, message) << text;
    }
}

TEST(JsonTokeniser, TokensCutByTheEndOfInputAreReadAgainWhole)
{
    // Code 0 and the read position back on the token's first byte.
    for (const char* text : {"  123", "-", "1.", "1e", "1e-", "0", "tru", "fals", "n", "\"abc", "\"a\\", "\"\\u12",
                             "\"\\ud83d", "\"\\ud83d\\u", "\"\xC3"}) {
        Read r = readOne(text);
        EXPECT_EQ(r.token, QJJsonTokenEOF) << text;
        EXPECT_EQ(r.index, std::string_view(text).find_first_not_of(' ')) << text;
    }

    QJJsonTokeniser tokeniser;
    QJJsonTokenValue value;
    tokeniser.appendData(reinterpret_cast<const uint8_t*>("[12"), 3);
    EXPECT_EQ(tokeniser.getToken(&value), QJJsonTokenArrayStart);
    EXPECT_EQ(tokeniser.getToken(&value), QJJsonTokenEOF);
    tokeniser.appendData(reinterpret_cast<const uint8_t*>("34]"), 3);
    EXPECT_EQ(tokeniser.getToken(&value), QJJsonTokenNumber);
    EXPECT_TRUE(json_test::identical(value.number, Value(1234)));
    EXPECT_EQ(tokeniser.getToken(&value), QJJsonTokenArrayEnd);
}

TEST(JsonTokeniser, StringsAndLiterals)
{
    Read pair = readOne("\"\\ud83d\\ude00\"");
    ASSERT_EQ(pair.token, QJJsonTokenString);
    EXPECT_EQ(pair.value.string, "\xF0\x9F\x98\x80");  // U+1F600

    const std::pair<const char*, const char*> failures[] = {
        {"\"\\ude00\"", "Invalid high character in surrogate pair"},
        {"\"\\ud83dx\"", "Missing low character in surrogate pair"},
        {"\"\\ud83d\\u00e9\"", "Invalid low character in surrogate pair"},
        {"\"\\ud83d\\uZZZZ\"", "Missing low character in surrogate pair"},
        {"\"a\nb\"", "Unescaped control character [0x0A]"},
        {"\"\\q\"", "Illegal escape character"},
        {"\"\\u00g0\"", "Invalid hex quad"},
        {"tru]", "Expected 'true' after initial 't'"},
        {"nulL", "Expected 'null' after initial 'n'"},
        {"\f[", "Illegal start of token [\f]"},
        {"\v", "Illegal start of token [\v]"},
    };
    for (const auto& [text, message] : failures) {
        Read r = readOne(text);
        EXPECT_EQ(r.token, QJJsonTokenError) << text;
        EXPECT_EQ(r.error, message) << text;
    }

    const std::pair<const char*, int> literals[] = {
        {"true", QJJsonTokenTrue},
        {"false", QJJsonTokenFalse},
        {"null", QJJsonTokenNull},
        {":", QJJsonTokenKeyValueSeparator},
    };
    for (const auto& [text, token] : literals)
        EXPECT_EQ(readOne(text).token, token) << text;
}

}  // namespace
