#include "JSONTestSupport.h"

#include "PromoboardSDK/json/PMJSONDeserializer.h"
#include "PromoboardSDK/json/PMJSONSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

using fnd::Value;
using promo_json_test::bytesOf;
using promo_json_test::sameValue;

std::string textOf(const fnd::Data& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(JSONWriterTest, WritesCompactJSON)
{
    const struct {
        const char* what;
        Value object;
        const char* json;
    } cases[] = {
        {"a boolean and a slash, in key order", Value::dictionary({{"s", "x/y"}, {"b", true}}),
         R"({"b":true,"s":"x\/y"})"},
        {"a tab", Value("a\tb"), R"("a\tb")"},
        {"a control character without a short escape", Value("\x01"), R"("\u0001")"},
        {"the last control character", Value("\x1F"), R"("\u001f")"},
        {"the short escapes", Value("\b\f\n\r\"\\/"), R"("\b\f\n\r\"\\\/")"},
        {"non-ASCII text as it is", Value("caf\xC3\xA9 \xF0\x9F\x98\x80"), "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
        {"malformed UTF-8 as U+FFFD", Value("a\xFF"), "\"a\xEF\xBF\xBD\""},
        {"delete is not a control character", Value("\x7F"), "\"\x7F\""},
        {"null", Value(nullptr), "null"},
        {"false", Value(false), "false"},
        {"integers", Value::array({10, -3, int64_t{9223372036854775807}}), "[10,-3,9223372036854775807]"},
        {"reals", Value::array({1.5, 2.0, 0.1, -1e-7}), "[1.5,2,0.1,-1e-07]"},
        {"large reals with an exponent", Value::array({18446744073709551616.0, -1e20}),
         "[1.8446744073709552e+19,-1e+20]"},
        {"data as its text", Value(bytesOf("x\"y")), R"("x\"y")"},
        {"nesting", Value::dictionary({{"a", Value::array({Value::dictionary(), Value::array()})}}),
         R"({"a":[{},[]]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto json = PMJSONSerializer::serializer().serializeObject(c.object);
        ASSERT_TRUE(json.ok()) << json.error().localizedDescription();
        EXPECT_EQ(textOf(*json), c.json);
    }
}

TEST(JSONWriterTest, RefusesWhatJSONCannotHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        Value object;
        const char* message;
    } cases[] = {
        {"NaN", Value(nan), "Could not serialize object 'nan'"},
        {"an infinity", Value(-infinity), "Could not serialize object '-inf'"},
        {"NaN in an array", Value::array({1, nan}), "Could not serialize object 'nan'"},
        {"a date in a dictionary", Value::dictionary({{"d", fnd::Date::fromTimeIntervalSince1970(0)}}),
         "Cannot serialize data of type 'date'"},
        {"data that is no text", Value(fnd::Data{0xFF}), "Could not serialize object '<1 bytes>'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto json = PMJSONSerializer::serializer().serializeObject(c.object);
        ASSERT_FALSE(json.ok());
        EXPECT_EQ(json.error().domain, "TODO_DOMAIN");
        EXPECT_EQ(json.error().code, -1);
        EXPECT_EQ(json.error().localizedDescription(), c.message);
    }
    EXPECT_FALSE(PMJSONSerializer::isValidJSONObject(fnd::Date::fromTimeIntervalSince1970(0)));
    EXPECT_TRUE(PMJSONSerializer::isValidJSONObject(Value(nan)));
}

TEST(JSONWriterTest, ThePerKindWritersMatchTheWholeWriter)
{
    const PMJSONSerializer writer = PMJSONSerializer::serializer();
    EXPECT_EQ(textOf(*writer.serializeNull()), "null");
    EXPECT_EQ(textOf(*writer.serializeNumber(Value(true))), "true");
    EXPECT_EQ(textOf(*writer.serializeString("a/b")), R"("a\/b")");
    EXPECT_EQ(textOf(*writer.serializeArray({1, "x"})), R"([1,"x"])");
    EXPECT_EQ(textOf(*writer.serializeDictionary({{"k", Value::array()}})), R"({"k":[]})");
    EXPECT_FALSE(writer.serializeNumber(Value("1")).ok());
}

// Integers at the edges of 64 bits: exact where a signed or unsigned 64-bit
// integer holds them, and written back as they were read; beyond either
// end, the reader's number error.
TEST(JSONWriterTest, IntegersAtTheEdgesOfSixtyFourBitsReadAndWriteBack)
{
    using Type = Value::Type;
    const std::pair<std::string, std::optional<Type>> cases[] = {
        {"9007199254740991", Type::Integer},              // 2^53 - 1
        {"9007199254740993", Type::Integer},              // 2^53 + 1, which a double cannot hold
        {"9223372036854775807", Type::Integer},           // 2^63 - 1
        {"9223372036854775808", Type::UnsignedInteger},   // 2^63
        {"18446744073709551615", Type::UnsignedInteger},  // 2^64 - 1
        {"18446744073709551616", std::nullopt},           // 2^64
        {"-9223372036854775808", Type::Integer},          // -2^63
        {"-9223372036854775809", std::nullopt},           // -2^63 - 1
    };
    for (const auto& [number, type] : cases) {
        SCOPED_TRACE(number);
        const auto read = PMJSONDeserializer::deserializer().deserialize(bytesOf(number));
        if (!type) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().code, -401) << read.error().localizedDescription();
            continue;
        }
        ASSERT_TRUE(read.ok() && *read) << (read.ok() ? "nothing read" : read.error().localizedDescription());
        const Value& value = **read;
        EXPECT_EQ(value.type(), *type);
        if (*type == Type::Integer)
            EXPECT_EQ(value.integerValue(), std::stoll(number));
        else
            EXPECT_EQ(value.unsignedIntegerValue(), std::stoull(number));
        const auto written = PMJSONSerializer::serializer().serializeObject(Value::array({value}));
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(textOf(*written), "[" + number + "]");
    }
}

TEST(JSONWriterTest, WhatIsWrittenReadsBackTheSame)
{
    std::string everyByte;
    for (int c = 1; c < 128; ++c)
        everyByte += static_cast<char>(c);
    const Value object = Value::dictionary({
        {"text", everyByte + "\xC3\xA9\xF0\x9F\x98\x80"},
        {"numbers",
         Value::array({0, -1, int64_t{-9223372036854775807} - 1, 0.1, -2.5e-300, 1e300, 18446744073709551616.0})},
        {"flags", Value::array({true, false, nullptr})},
        {"nested", Value::dictionary({{"", Value::array({Value::dictionary()})}})},
    });
    const auto json = PMJSONSerializer::serializer().serializeObject(object);
    ASSERT_TRUE(json.ok());
    const auto back = PMJSONDeserializer::deserializer().deserialize(*json);
    ASSERT_TRUE(back.ok()) << back.error().localizedDescription();
    EXPECT_TRUE(sameValue(**back, object)) << textOf(*json);
}

}  // namespace
