#include "facebook/json/FCQJJSON.h"
#include "facebook/json/FCQJJsonParser.h"
#include "facebook/json/FCQJJsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Trace = std::vector<std::pair<int64_t, std::string>>;

Trace traceOf(const FCQJJsonBase& codec)
{
    Trace trace;
    for (const fnd::Error& error : codec.errorTrace()) {
        EXPECT_EQ(error.domain, FCQJJSONErrorDomain);
        trace.emplace_back(error.code, error.localizedDescription());
    }
    return trace;
}

struct FailureCase {
    const char* name;
    std::optional<std::string> text;
    Trace expected;
    bool fragment = true;
};

TEST(FCJsonParser, FailuresGiveTheirCodesAndMessages)
{
    const std::vector<FailureCase> cases = {
        {"trailing comma in array", "[1,]", {{9, "Trailing comma disallowed in array"}}},
        {"comma after bracket",
         "[,1]",
         {{3, "Unrecognised leading character"}, {3, "Expected value while parsing array"}}},
        {"unterminated string", "\"abc", {{5, "Unescaped control character '0x0'"}}},
        {"leading zero", "01", {{2, "Leading 0 disallowed in number"}}},
        {"lone minus", "-", {{2, "No digits after initial minus"}}},
        {"bare point", "1.", {{2, "No digits after decimal point"}}},
        {"bare exponent", "1e", {{2, "No digits after exponent"}}},
        {"leading plus", "+1", {{2, "Leading + disallowed in number"}}},
        {"beyond doubles", "1e400", {{2, "Failed creating decimal instance"}}},
        {"cut true", "tru", {{3, "Expected 'true'"}}},
        {"cut false", "fals", {{3, "Expected 'false'"}}},
        {"cut null", "nul", {{3, "Expected 'null'"}}},
        {"illegal escape", "\"\\q\"", {{8, "Illegal escape sequence '0x71'"}}},
        {"lone low surrogate",
         "\"\\uDFFF\"",
         {{6, "Invalid high character in surrogate pair"}, {6, "Broken unicode character"}}},
        {"high surrogate alone",
         "\"\\uD83Dx\"",
         {{6, "Missing low character in surrogate pair"}, {6, "Broken unicode character"}}},
        {"bad low surrogate",
         "\"\\uD83D\\u0041\"",
         {{6, "Invalid low surrogate char"}, {6, "Broken unicode character"}}},
        {"short quad",
         "\"\\u12x4\"",
         {{6, "Missing hex digit in quad"}, {6, "Missing hex quad"}, {6, "Broken unicode character"}}},
        {"control character", "\"a\tb\"", {{5, "Unescaped control character '0x9'"}}},
        {"end after escape", "\"\\n", {{11, "Unexpected EOF while parsing string"}}},
        {"missing colon", "{\"a\" 1}", {{3, "Expected ':' separating key and value"}}},
        {"number key", "{1:2}", {{3, "Object key string expected"}}},
        {"missing value", "{\"a\":}", {{3, "Unrecognised leading character"}, {3, "Object value expected for key: a"}}},
        {"trailing comma in object", "{\"a\":1,}", {{9, "Trailing comma disallowed in object"}}},
        {"open array", "[1", {{11, "End of input while parsing array"}}},
        {"open object", "{\"a\":1", {{11, "End of input while parsing object"}}},
        {"empty input", "", {{11, "Unexpected end of string"}}},
        {"garbage after", "{} x", {{10, "Garbage after JSON"}}},
        {"nil", std::nullopt, {{12, "Input was 'nil'"}}},
        {"scalar as object", "true", {{4, "Valid fragment, but not JSON"}}, false},
        {"invalid UTF-8", "[\"a\xC3(\"]", {{3, "Invalid UTF-8 in string"}, {3, "Expected value while parsing array"}}},
        {"lone continuation byte", "\"\x80\"", {{3, "Invalid UTF-8 in string"}}},
        {"encoded surrogate", "\"\xED\xA0\x80\"", {{3, "Invalid UTF-8 in string"}}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FCQJJsonParser parser;
        std::optional<fnd::Value> value =
            c.fragment ? parser.fragmentWithString(c.text) : parser.objectWithString(c.text);
        EXPECT_FALSE(value.has_value());
        EXPECT_EQ(traceOf(parser), c.expected);
    }
}

TEST(FCJsonParser, EachErrorHoldsThePreviousOneAsItsUnderlyingError)
{
    FCQJJsonParser parser;
    ASSERT_FALSE(parser.fragmentWithString("[,1]"));
    ASSERT_EQ(parser.errorTrace().size(), 2u);
    EXPECT_FALSE(parser.errorTrace()[0].userInfo.contains(QJJsonBase::kUnderlyingErrorKey));
    const fnd::Value& underlying = parser.errorTrace()[1].userInfo[QJJsonBase::kUnderlyingErrorKey];
    EXPECT_EQ(underlying["code"], fnd::Value(3));
    EXPECT_EQ(underlying["userInfo"][fnd::Error::kLocalizedDescriptionKey].string(), "Unrecognised leading character");
}

TEST(FCJsonParser, ATraceChangeIsAnnouncedBeforeAndAfter)
{
    FCQJJsonParser parser;
    std::vector<std::pair<std::string, bool>> seen;
    parser.setObserver([&](std::string_view key, bool prior) { seen.emplace_back(key, prior); });
    parser.fragmentWithString("x");
    const std::vector<std::pair<std::string, bool>> expected = {
        {"errorTrace", true}, {"errorTrace", false}, {"errorTrace", true}, {"errorTrace", false}};
    EXPECT_EQ(seen, expected);  // the clear at the start, then the one error
}

TEST(FCJsonParser, ValidTextParses)
{
    const std::vector<std::pair<std::string, fnd::Value>> cases = {
        {"[1 2]", fnd::Value::array({1, 2})},
        {" {} ", fnd::Value::dictionary()},
        {"\"\\ud83d\\ude00\"", fnd::Value("\xF0\x9F\x98\x80")},
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", fnd::Value("\"\\/\b\f\n\r\t")},
        {"9007199254740993", fnd::Value(int64_t{9007199254740993})},
        {"-9223372036854775808", fnd::Value(std::numeric_limits<int64_t>::min())},
        {"1.5e3", fnd::Value(1500.0)},
        {"{\"a\":1,\"a\":2}", fnd::Value::dictionary({{"a", 2}})},
        {"[true,false,null]", fnd::Value::array({true, false, nullptr})},
        {"\"caf\xC3\xA9\"", fnd::Value("caf\xC3\xA9")},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        FCQJJsonParser parser;
        std::optional<fnd::Value> value = parser.fragmentWithString(text);
        ASSERT_TRUE(value.has_value()) << (parser.errorTrace().empty()
                                               ? ""
                                               : parser.errorTrace().back().localizedDescription());
        EXPECT_EQ(*value, expected);
        EXPECT_EQ(value->type(), expected.type());
        EXPECT_TRUE(parser.errorTrace().empty());
    }
}

// Integers at the edges of 64 bits: exact where a signed or unsigned 64-bit
// integer holds them, and written back as they were read; a real beyond.
TEST(FCJsonParser, IntegersAtTheEdgesOfSixtyFourBitsReadAndWriteBack)
{
    using Type = fnd::Value::Type;
    const std::vector<std::pair<std::string, Type>> cases = {
        {"9007199254740991", Type::Integer},              // 2^53 - 1
        {"9007199254740993", Type::Integer},              // 2^53 + 1, which a double cannot hold
        {"9223372036854775807", Type::Integer},           // 2^63 - 1
        {"9223372036854775808", Type::UnsignedInteger},   // 2^63
        {"18446744073709551615", Type::UnsignedInteger},  // 2^64 - 1
        {"18446744073709551616", Type::Real},             // 2^64
        {"-9223372036854775808", Type::Integer},          // -2^63
        {"-9223372036854775809", Type::Real},             // -2^63 - 1
    };
    for (const auto& [number, type] : cases) {
        SCOPED_TRACE(number);
        FCQJJsonParser parser;
        std::optional<fnd::Value> value = parser.objectWithString("[" + number + "]");
        ASSERT_TRUE(value);
        const fnd::Value& read = (*value)[0];
        EXPECT_EQ(read.type(), type);
        std::optional<std::string> written = FCQJJsonWriter().stringWithObject(*value);
        ASSERT_TRUE(written);
        if (type == Type::Real) {
            EXPECT_EQ(read.doubleValue(), std::stod(number));
            std::optional<fnd::Value> back = FCQJJsonParser().objectWithString(*written);
            ASSERT_TRUE(back) << *written;
            EXPECT_EQ((*back)[0].type(), Type::Real) << *written;
            EXPECT_EQ((*back)[0].doubleValue(), read.doubleValue()) << *written;
        } else {
            if (type == Type::Integer)
                EXPECT_EQ(read.integerValue(), std::stoll(number));
            else
                EXPECT_EQ(read.unsignedIntegerValue(), std::stoull(number));
            EXPECT_EQ(*written, "[" + number + "]");
        }
    }
}

TEST(FCJsonParser, TheLimitCountsNesting)
{
    FCQJJsonParser parser;
    parser.setMaxDepth(2);
    EXPECT_TRUE(parser.objectWithString("[[1]]"));
    EXPECT_FALSE(parser.objectWithString("[[[1]]]"));
    EXPECT_EQ(traceOf(parser),
              (Trace{{7, "Nested too deep"},
                     {3, "Expected value while parsing array"},
                     {3, "Expected value while parsing array"}}));
    EXPECT_FALSE(parser.objectWithString("{\"a\":{\"b\":{}}}"));
    EXPECT_EQ(parser.errorTrace().front().code, 7);
}

// Copying and freeing a value a hundred thousand levels deep would overflow
// the stack, so even "no limit" stops at the bound.
TEST(FCJsonParser, NoLimitStillStopsAtTheBound)
{
    FCQJJsonParser parser;
    parser.setMaxDepth(0);
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(parser.objectWithString(deep));
    const Trace trace = traceOf(parser);
    EXPECT_EQ(trace.front(), (std::pair<int64_t, std::string>{7, "Nested too deep"}));
    // Each enclosing level adds its context, up to the trace's length.
    EXPECT_EQ(trace.size(), FCQJJsonBase::kMaximumTraceLength);
    EXPECT_EQ(trace.back(), (std::pair<int64_t, std::string>{3, "Expected value while parsing array"}));

    const std::string atBound = std::string(kQJJsonDepthBound, '[') + std::string(kQJJsonDepthBound, ']');
    EXPECT_TRUE(parser.objectWithString(atBound));
    EXPECT_EQ(parser.depth(), 0u);
}

TEST(FCJsonWriter, WritesByteExactText)
{
    FCQJJsonWriter writer;
    writer.setSortKeys(true);
    writer.setHumanReadable(true);
    const fnd::Value value = fnd::Value::dictionary({{"b", 1}, {"a", fnd::Value::array({true, nullptr})}});
    EXPECT_EQ(writer.stringWithObject(value), "{\n  \"a\" : [\n    true,\n    null\n  ],\n  \"b\" : 1\n}");
    EXPECT_EQ(writer.stringWithObject(fnd::Value::array()), "[]");

    const std::vector<std::pair<fnd::Value, std::string>> fragments = {
        {fnd::Value("\x01"), "\"\\u0001\""},
        {fnd::Value("a/b \xE2\x80\x99"), "\"a/b \xE2\x80\x99\""},
        {fnd::Value("\"\\\b\t\n\f\r\x1f"), "\"\\\"\\\\\\b\\t\\n\\f\\r\\u001f\""},
        {fnd::Value(0.1), "0.1"},
        {fnd::Value(2.0), "2.0"},
        {fnd::Value(-1e300), "-1e+300"},
        {fnd::Value(int64_t{-9007199254740993}), "-9007199254740993"},
        {fnd::Value(false), "false"},
    };
    FCQJJsonWriter compact;
    for (const auto& [fragment, text] : fragments) {
        SCOPED_TRACE(text);
        EXPECT_EQ(compact.stringWithFragment(fragment), text);
    }
    EXPECT_EQ(compact.stringWithObject(fnd::Value::dictionary({{"k", fnd::Value::array({1, "x"})}})),
              "{\"k\":[1,\"x\"]}");
}

TEST(FCJsonWriter, RefusesWhatJsonCannotHold)
{
    const std::vector<std::pair<fnd::Value, Trace>> cases = {
        {fnd::Value::dictionary({{"k", fnd::Data{1, 2}}}),
         {{1, "JSON serialisation not supported for data"}, {1, "Unsupported value for key k in object"}}},
        {fnd::Value::array({fnd::Date::distantFuture()}), {{1, "JSON serialisation not supported for date"}}},
        {fnd::Value::array({std::nan("")}), {{1, "JSON serialisation not supported for NaN"}}},
        {fnd::Value::array({std::numeric_limits<double>::infinity()}),
         {{1, "JSON serialisation not supported for infinity"}}},
        {fnd::Value::array({-std::numeric_limits<double>::infinity()}),
         {{1, "JSON serialisation not supported for infinity"}}},
        {fnd::Value("text"), {{4, "Not valid type for JSON"}}},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.description());
        FCQJJsonWriter writer;
        EXPECT_FALSE(writer.stringWithObject(value));
        EXPECT_EQ(traceOf(writer), expected);
    }

    FCQJJsonWriter limited;
    limited.setMaxDepth(1);
    EXPECT_FALSE(limited.stringWithObject(fnd::Value::array({fnd::Value::array()})));
    EXPECT_EQ(traceOf(limited), (Trace{{7, "Nested too deep"}}));
}

TEST(FCJsonWriter, WhatIsWrittenParsesBackEqual)
{
    const std::vector<fnd::Value> cases = {
        fnd::Value::dictionary({{"id", "100"}, {"n", int64_t{9007199254740993}}, {"r", 0.30000000000000004}}),
        fnd::Value::array({1.0, -0.5, 1e-300, 5e-324, std::numeric_limits<int64_t>::max(), "\xF0\x9F\x98\x80"}),
        fnd::Value::array({fnd::Value::dictionary({{"", fnd::Value::array()}}), "\x01\x1f\"\\", nullptr, true}),
        fnd::Value::dictionary({{"\xC3\xA9", fnd::Value::dictionary({{"a", fnd::Value::array({false})}})}}),
    };
    for (bool humanReadable : {false, true}) {
        for (const fnd::Value& value : cases) {
            SCOPED_TRACE(value.description());
            FCQJJsonWriter writer;
            writer.setHumanReadable(humanReadable);
            std::optional<std::string> text = writer.stringWithObject(value);
            ASSERT_TRUE(text);
            FCQJJsonParser parser;
            std::optional<fnd::Value> back = parser.objectWithString(*text);
            ASSERT_TRUE(back) << *text;
            EXPECT_EQ(*back, value);
            EXPECT_EQ(writer.stringWithObject(*back), text);  // types survive too
        }
    }
}

TEST(FCJsonFacade, CopiesTheFailingSidesTraceAndHandsOutItsLastError)
{
    FCQJJSON json;
    EXPECT_EQ(json.maxDepth(), 512u);
    fnd::Error error;
    EXPECT_FALSE(json.objectWithString("[,1]", &error));
    EXPECT_EQ(traceOf(json), (Trace{{3, "Unrecognised leading character"}, {3, "Expected value while parsing array"}}));
    EXPECT_EQ(error, json.errorTrace().back());
    EXPECT_TRUE(error.userInfo.contains(QJJsonBase::kUnderlyingErrorKey));

    EXPECT_FALSE(json.objectWithString("1", nullptr));
    EXPECT_EQ(traceOf(json), (Trace{{4, "Valid fragment, but not JSON"}}));
    EXPECT_EQ(json.fragmentWithString("1", &error), fnd::Value(1));
    EXPECT_TRUE(json.errorTrace().empty());
    EXPECT_EQ(json.objectWithString(" [2] ", true, nullptr), fnd::Value::array({2}));
    EXPECT_FALSE(json.objectWithString(std::nullopt));
    EXPECT_EQ(traceOf(json), (Trace{{12, "Input was 'nil'"}}));

    EXPECT_FALSE(json.stringWithObject(fnd::Value("x"), &error));
    EXPECT_EQ(error.localizedDescription(), "Not valid type for JSON");
    EXPECT_EQ(json.stringWithFragment(fnd::Value("x"), &error), "\"x\"");
    EXPECT_EQ(json.stringWithObject(fnd::Value("x"), true, nullptr), "\"x\"");
    EXPECT_EQ(json.stringWithObject(fnd::Value::array({1})), "[1]");

    json.setHumanReadable(true);
    json.setSortKeys(true);
    EXPECT_TRUE(json.jsonWriter().humanReadable());
    EXPECT_TRUE(json.jsonWriter().sortKeys());
    EXPECT_EQ(json.stringWithObject(fnd::Value::array({1})), "[\n  1\n]");

    json.setMaxDepth(1);
    EXPECT_EQ(json.jsonParser().maxDepth(), 1u);
    EXPECT_EQ(json.jsonWriter().maxDepth(), 1u);
    EXPECT_FALSE(json.objectWithString("[[]]"));
    EXPECT_FALSE(json.stringWithObject(fnd::Value::array({fnd::Value::array()})));
    EXPECT_EQ(traceOf(json), (Trace{{7, "Nested too deep"}}));
}

}  // namespace
