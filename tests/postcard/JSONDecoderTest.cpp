#include "JSONTestSupport.h"

#include "postcard/json/PC_JSONDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using fnd::Value;
using postcard_test::decode;

namespace {

struct MalformedCase {
    std::string_view text;
    unsigned options;
    const char* message;  // nullptr: accepted
    int64_t line;
    int64_t index;  // -1: not pinned
};

TEST(PostcardJSONDecoder, MalformedInputGivesTheExactFirstError)
{
    using namespace std::string_view_literals;
    const MalformedCase cases[] = {
        {""sv, 0, "Reached the end of the buffer.", 1, 0},
        {"1"sv, 0, "Expected either '[' or '{'.", 1, -1},
        {"[1] x"sv, 0, "A valid JSON object was parsed but there were additional non-white-space characters remaining.",
         1, -1},
        {"[1] x"sv, 8, nullptr, 0, -1},
        {"[1] // c"sv, 0,
         "A valid JSON object was parsed but there were additional non-white-space characters remaining.", 1, -1},
        {"[1] // c"sv, 1, nullptr, 0, -1},
        {"[1,]"sv, 0, "Unexpected ']'.", 1, 3},
        {"{\"a\":1,}"sv, 0, "Unexpected '}'.", 1, -1},
        {"[01]"sv, 0, "Unexpected value.", 1, -1},
        {"[:"sv, 0, "Expected a value or a ']', not ':'", 1, -1},
        {"{:"sv, 0, "Expected a \"STRING\" or a '}', not ':'", 1, -1},
        {"[1}"sv, 0, "Expected a comma or a ']', not '}'", 1, -1},
        {"[18446744073709551616]"sv, 0,
         "The value '18446744073709551616' exceeded the maximum value that could be represented: "
         "18446744073709551615.",
         1, -1},
        {"[-9223372036854775809]"sv, 0,
         "The value '-9223372036854775809' exceeded the minimum value that could be represented: "
         "-9223372036854775808.",
         1, -1},
        {"[1e400]"sv, 0, "The value '1e400' could not be represented as a 'double' due to overflow.", 1, -1},
        {"[1e-400]"sv, 0, "The value '1e-400' could not be represented as a 'double' due to underflow.", 1, -1},
        {"[0.0001e-320]"sv, 0, "The value '0.0001e-320' could not be represented as a 'double' due to underflow.", 1,
         -1},
        {"[\"a\x01\"]"sv, 0, "Invalid character < 0x20 found in string: 0x01.", 1, 3},
        {"[\"\\x\"]"sv, 0, "Invalid escape sequence found in \"\" string.", 1, -1},
        {"[\"\\u12G4\"]"sv, 0,
         "Unexpected character found in \\u Unicode escape sequence.  Found 'G', expected [0-9a-fA-F].", 1, -1},
        {"[1,\r\n2,\r\n]"sv, 0, "Unexpected ']'.", 3, -1},
        {"[1,\r2,\n\n]"sv, 0, "Unexpected ']'.", 4, -1},
        {"[1,]"sv, 0, "Unexpected ']'.", 1, -1},
        {"[,"sv, 0, "Unexpected ','.", 1, -1},
        {"{\"a\" 1}"sv, 0, "Expected ':'.", 1, -1},
        {"{\"a\":1 \"b\":2}"sv, 0, "Unexpected string.", 1, -1},
        {"[tru]"sv, 0,
         "Unexpected token, wanted '{', '}', '[', ']', ',', ':', 'true', 'false', 'null', '\"STRING\"', 'NUMBER'.", 1,
         -1},
        {"[-]"sv, 0, "Invalid number.", 1, -1},
        {"[1.]"sv, 0, "Invalid number.", 1, -1},
        {"[1e+]"sv, 0, "Invalid number.", 1, -1},
        {"[1"sv, 0, "Reached the end of the buffer.", 1, 2},
        {"[\"abc"sv, 0, "Reached the end of the buffer.", 1, -1},
        {"[1] /* open"sv, 1, nullptr, 0, -1},
        {"[1,\xE2\x80\xA8]"sv, 2, "Unexpected ']'.", 2, -1},
        {"[1,\xC2\x85]"sv, 0,
         "Unexpected token, wanted '{', '}', '[', ']', ',', ':', 'true', 'false', 'null', '\"STRING\"', 'NUMBER'.", 1,
         -1},
        {"[1, /* a\n b */ // c\n 2]"sv, 1, nullptr, 0, -1},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "input: " << c.text << " options " << c.options);
        const auto decoded = decode(c.text, c.options);
        if (!c.message) {
            EXPECT_TRUE(decoded.value.has_value()) << decoded.message;
            continue;
        }
        EXPECT_FALSE(decoded.value.has_value());
        EXPECT_EQ(decoded.message, c.message);
        EXPECT_EQ(decoded.line, c.line);
        if (c.index >= 0) {
            EXPECT_EQ(decoded.index, c.index);
        }
    }
}

TEST(PostcardJSONDecoder, NumbersTakeTheirKindFromTheirText)
{
    const auto decoded = decode("[18446744073709551615, -9223372036854775808, -0, 1e-310, 0.5, 12, -3, 1E2]");
    ASSERT_TRUE(decoded.value) << decoded.message;
    const Value& items = *decoded.value;
    EXPECT_EQ(items[0].type(), Value::Type::UnsignedInteger);
    EXPECT_EQ(items[0].unsignedIntegerValue(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(items[1].type(), Value::Type::Integer);
    EXPECT_EQ(items[1].integerValue(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(items[2].type(), Value::Type::Real);
    EXPECT_TRUE(std::signbit(items[2].doubleValue()));
    // A subnormal is its own small value, never read as a huge one.
    EXPECT_EQ(items[3].type(), Value::Type::Real);
    EXPECT_EQ(items[3].doubleValue(), 1e-310);
    EXPECT_EQ(items[4].doubleValue(), 0.5);
    EXPECT_EQ(items[5].type(), Value::Type::Integer);
    EXPECT_EQ(items[6].integerValue(), -3);
    EXPECT_EQ(items[7].type(), Value::Type::Real);
    EXPECT_EQ(items[7].doubleValue(), 100.0);
}

TEST(PostcardJSONDecoder, ALaterDuplicateKeyReplacesTheEarlierOne)
{
    const auto decoded = decode("{\"a\":1,\"a\":2}");
    ASSERT_TRUE(decoded.value);
    EXPECT_EQ(decoded.value->count(), 1u);
    EXPECT_EQ((*decoded.value)["a"], Value(2));
}

TEST(PostcardJSONDecoder, LiteralsContainersAndEmptyOnes)
{
    const auto decoded = decode(" {\"t\": true, \"f\": false, \"n\": null, \"a\": [], \"o\": {}, \"s\": \"\"}\n");
    ASSERT_TRUE(decoded.value) << decoded.message;
    EXPECT_EQ(
        *decoded.value,
        Value::dictionary(
            {{"t", true}, {"f", false}, {"n", Value()}, {"a", Value::array()}, {"o", Value::dictionary()}, {"s", ""}}));
    EXPECT_EQ(*decode("[]").value, Value::array());
}

TEST(PostcardJSONDecoder, FactoriesAndArgumentsFailAsErrorsNeverAsThrows)
{
    for (unsigned options : {0u, 1u, 15u})
        EXPECT_TRUE(PC_JSONDecoder::decoderWithParseOptions(options).ok());
    auto refused = PC_JSONDecoder::decoderWithParseOptions(16);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().localizedDescription(), "Invalid parse options.");
    EXPECT_EQ(refused.error().domain, "JDErrorDomain");

    auto decoder = PC_JSONDecoder::decoder();
    ASSERT_TRUE(decoder.ok());
    EXPECT_EQ(decoder->parseOptions(), 0u);
    fnd::Error error;
    EXPECT_FALSE(decoder->objectWithUTF8String(nullptr, 3, &error));
    EXPECT_EQ(error.localizedDescription(), "The string argument is NULL.");
    EXPECT_FALSE(decoder->objectWithData(nullptr, &error));
    EXPECT_EQ(error.localizedDescription(), "The jsonData argument is NULL.");

    // An empty data object is an empty document, not a missing one.
    const fnd::Data empty;
    EXPECT_FALSE(decoder->objectWithData(&empty, &error));
    EXPECT_EQ(error.localizedDescription(), "Reached the end of the buffer.");
}

TEST(PostcardJSONDecoder, EveryFormGivesTheSameTree)
{
    const std::string text = "{\"list\":[1,\"two\",{\"x\":null}]}";
    const fnd::Data data(text.begin(), text.end());
    auto decoder = PC_JSONDecoder::decoder();
    ASSERT_TRUE(decoder.ok());
    const auto expected = decoder->objectWithUTF8String(text.data(), text.size());
    ASSERT_TRUE(expected);
    EXPECT_EQ(decoder->mutableObjectWithUTF8String(text.data(), text.size()), expected);
    EXPECT_EQ(decoder->objectWithData(&data), expected);
    EXPECT_EQ(decoder->mutableObjectWithData(&data), expected);
    EXPECT_EQ(decoder->parseUTF8String(text.data(), text.size()), expected);
    EXPECT_EQ(decoder->parseJSONData(&data), expected);
    decoder->clearCache();
    EXPECT_EQ(decoder->objectWithData(&data), expected);
}

}  // namespace
