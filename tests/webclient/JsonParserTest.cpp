#include "JsonTestSupport.h"

#include "webclient/JSONValue.h"
#include "webclient/QJJsonParser.h"
#include "webclient/QJJsonStreamParser.h"
#include "webclient/QJJsonStreamParserAccumulator.h"
#include "webclient/QJJsonWriter.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::LogCapture;

namespace {

using fnd::Value;
using json_test::identical;

// The parser's message for a text, or "<ok>" when it parses.
std::string failureOf(std::string_view text)
{
    QJJsonParser parser;
    return parser.objectWithString(text) ? "<ok>" : parser.error();
}

TEST(JsonParser, BuildsTheValueModel)
{
    QJJsonParser parser;
    auto value = parser.objectWithString(
        R"( {"a": 1, "a": 2, "list": [1.5, 10, true, false, null, "x", -0, -7, 1e2, [], {}],)"
        R"( "big": 9223372036854775807, "min": -9223372036854775808, "over": 9223372036854775808,)"
        R"( "long": 123456789012345678901234567890, "esc": "\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00\u0000"} )");
    ASSERT_TRUE(value) << parser.error();
    Value expected = Value::dictionary({
        {"a", 2},  // a repeated key keeps the value given last
        {"list", Value::array({1.5, 10, true, false, Value(), "x", 0, -7, 100.0, Value::array(), Value::dictionary()})},
        {"big", Value(int64_t{9223372036854775807})},
        {"min", Value(int64_t{-9223372036854775807} - 1)},
        {"over", 9223372036854775808.0},  // beyond 64 signed bits: a decimal
        {"long", 123456789012345678901234567890.0},
        {"esc", Value(std::string("\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80\0", 15))},
    });
    EXPECT_TRUE(identical(*value, expected)) << value->description();
}

TEST(JsonParser, ErrorMessages)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "Unexpected end of input"},
        {" \t\r\n", "Unexpected end of input"},
        {"123", "Unexpected end of input"},
        {"[1, 2", "Unexpected end of input"},
        {"{\"a\":", "Unexpected end of input"},
        {"\"s\" ", "Token 'string' not expected before outer-most array or object"},
        {"123 ", "Token 'number' not expected before outer-most array or object"},
        {"[1,]", "Token 'end of array' not expected as array value"},
        {"{\"a\":1,}", "Token 'end of object' not expected in place of object key"},
        {"{1:2}", "Token 'number' not expected at beginning of object"},
        {"[,]", "Token 'value separator' not expected at array start"},
        {"[1 2]", "Token 'number' not expected after array value"},
        {"{\"a\" 1}", "Token 'number' not expected after object key"},
        {"{\"a\":}", "Token 'end of object' not expected as object value"},
        {"{\"a\":1 \"b\"}", "Token 'string' not expected after object value"},
        {"[:]", "Token 'key-value separator' not expected at array start"},
        {"{\"a\":1}]", "Token 'end of array' not expected after outer-most array or object"},
        {"[1]]", "Token 'end of array' not expected after outer-most array or object"},
        {"[1][2]", "Token 'start of array' not expected after outer-most array or object"},
        {"[true]{", "Token 'start of object' not expected after outer-most array or object"},
        {"{\"a\":[}", "Token 'end of object' not expected at array start"},
        {"{null:1}", "Token 'null' not expected at beginning of object"},
        {"{true:1}", "Token 'boolean' not expected at beginning of object"},
        {"[1]x", "Illegal start of token [x]"},
        {"[01]", "Leading zero is illegal in number"},
        {"[+1]", "Leading + is illegal in number"},
        {"[1.]", "No digits after decimal point"},
        {"[1e]", "No digits in exponent"},
        {"[-]", "No digits after initial minus"},
        {"[.5]", "Illegal start of token [.]"},
        {"[tru]", "Expected 'true' after initial 't'"},
        {"[fals]", "Expected 'false' after initial 'f'"},
        {"[nul ]", "Expected 'null' after initial 'n'"},
        {"[\"\\x\"]", "Illegal escape character"},
        {"[\"\\u12G4\"]", "Invalid hex quad"},
        {"[\"\\udc00\"]", "Invalid high character in surrogate pair"},
        {"[\"\\ud83dabcdefg\"]", "Missing low character in surrogate pair"},
        {"[\"\\ud83d\\u0041\"]", "Invalid low character in surrogate pair"},
        {"[\"a\nb\"]", "Unescaped control character [0x0A]"},
        {"[\"\x1f\"]", "Unescaped control character [0x1F]"},
        {"[1,\f2]", "Illegal start of token [\f]"},
        {"[\xE9]", "Illegal start of token [\xC3\xA9]"},  // the byte shown as a character; the message stays UTF-8
        {"[1e128]", "Exponent out of range"},
        {"[123456789012345678901234567890123456789]", "Precision is too high"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(failureOf(text), message) << text;
    EXPECT_EQ(failureOf("[1]   \n"), "<ok>");
}

TEST(JsonParser, NilInputAndErrorObjects)
{
    QJJsonParser parser;
    EXPECT_EQ(parser.objectWithData(nullptr), std::nullopt);
    EXPECT_EQ(parser.error(), "Input was 'nil'");
    fnd::Data empty;
    EXPECT_EQ(parser.objectWithData(&empty), std::nullopt);
    EXPECT_EQ(parser.error(), "Unexpected end of input");
    // A success leaves the last message in place.
    EXPECT_TRUE(parser.objectWithString("[]"));
    EXPECT_EQ(parser.error(), "Unexpected end of input");

    fnd::Error error;
    EXPECT_EQ(parser.objectWithString("[1,]", &error), std::nullopt);
    EXPECT_EQ(error.domain, "org.marrowin.QJJsonParser.ErrorDomain");
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.localizedDescription(), "Token 'end of array' not expected as array value");
}

TEST(JsonParser, DepthLimit)
{
    auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
    };
    EXPECT_EQ(failureOf(nested(32)), "<ok>");
    EXPECT_EQ(failureOf(nested(33)), "Input depth exceeds max depth of 32");
    EXPECT_EQ(failureOf(std::string(100000, '[')), "Input depth exceeds max depth of 32");
    std::string objects;
    for (int i = 0; i < 33; ++i)
        objects += "{\"k\":";
    objects += "1" + std::string(33, '}');
    EXPECT_EQ(failureOf(objects), "Input depth exceeds max depth of 32");

    QJJsonParser parser;
    parser.setMaxDepth(2);
    EXPECT_TRUE(parser.objectWithString("[[1]]"));
    EXPECT_EQ(parser.objectWithString("[[[1]]]"), std::nullopt);
    EXPECT_EQ(parser.error(), "Input depth exceeds max depth of 2");
}

// A million levels would overflow the stack when the value is destroyed or
// written; a raised depth is held to the documented bound, so the input is
// refused at the default and at a raised setting alike, and the deepest
// allowed value parses, writes and is destroyed whole.
TEST(JsonParser, RaisedDepthIsBoundedAndAMillionLevelsAreRefused)
{
    auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string million = nested(1'000'000);
    EXPECT_EQ(failureOf(million), "Input depth exceeds max depth of 32");

    QJJsonParser parser;
    parser.setMaxDepth(1'000'000);
    EXPECT_EQ(parser.maxDepth(), kQJJsonDepthBound);
    EXPECT_EQ(parser.objectWithString(million), std::nullopt);
    EXPECT_EQ(parser.error(), "Input depth exceeds max depth of " + std::to_string(kQJJsonDepthBound));

    const std::string deepest = nested(kQJJsonDepthBound);
    std::optional<fnd::Value> value = parser.objectWithString(deepest);
    ASSERT_TRUE(value) << parser.error();
    QJJsonWriter writer;
    writer.setMaxDepth(1'000'000);
    EXPECT_EQ(writer.maxDepth(), kQJJsonDepthBound);
    EXPECT_EQ(writer.stringWithObject(*value), deepest);
    fnd::Value deeper = fnd::Value::array({*value});
    EXPECT_EQ(writer.stringWithObject(deeper), std::nullopt) << "one level past the bound is refused";
    writer.setMaxDepth(0);  // "no limit" is the bound as well
    EXPECT_EQ(writer.maxDepth(), kQJJsonDepthBound);
    EXPECT_EQ(writer.stringWithObject(deeper), std::nullopt);
}

TEST(JsonParser, InvalidUTF8IsRejected)
{
    const char* broken[] = {
        "\xC0\xAF",          // overlong "/"
        "\xE0\x80\xAF",      // overlong, three bytes
        "\xF0\x80\x80\xAF",  // overlong, four bytes
        "\x80",              // lone continuation byte
        "a\xBF\x62",
        "\xED\xA0\x80",          // high surrogate encoded in UTF-8
        "\xED\xBF\xBF",          // low surrogate encoded in UTF-8
        "\xC3",                  // truncated two-byte sequence
        "\xE2\x82",              // truncated three-byte sequence
        "\xF0\x9F\x98",          // truncated four-byte sequence
        "\xF4\x90\x80\x80",      // beyond U+10FFFF
        "\xF8\x88\x80\x80\x80",  // five-byte form
        "\xFF",
        "\xC3\xA9\xC3",  // valid, then cut
    };
    for (const char* bytes : broken) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        EXPECT_EQ(failureOf("[\"" + std::string(bytes) + "\"]"), "Broken Unicode encoding");
        // Also in a run after an escape, and in a key.
        EXPECT_EQ(failureOf("[\"\\n" + std::string(bytes) + "\"]"), "Broken Unicode encoding");
        EXPECT_EQ(failureOf("{\"" + std::string(bytes) + "\":1}"), "Broken Unicode encoding");
    }
    // The boundaries of the valid forms are accepted.
    QJJsonParser parser;
    auto value = parser.objectWithString(
        "[\"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\"]");
    ASSERT_TRUE(value) << parser.error();
}

TEST(JsonParser, NumbersAtTheirLimits)
{
    struct Case {
        const char* text;
        Value value;
    };
    const Case accepted[] = {
        {"[1e127]", 1e127},
        {"[1.5e-127]", 1.5e-127},
        {"[1E+2]", 100.0},
        {"[-1.25e-3]", -0.00125},
        {"[0.1]", 0.1},
        {"[12345678901234567890]", 12345678901234567890.0},  // 20 digits: a decimal
        {"[99999999999999999999999999999999999999]", 1e38},  // 38 digits
        {"[1.0]", 1.0},
        {"[-0.0]", -0.0},
        {"[-.5]", -0.5},  // the design accepts digits after a lone minus and point
    };
    for (const Case& c : accepted) {
        QJJsonParser parser;
        auto v = parser.objectWithString(c.text);
        ASSERT_TRUE(v) << c.text << ": " << parser.error();
        EXPECT_TRUE(identical((*v)[0], c.value)) << c.text << " gave " << (*v)[0].description();
    }
    const std::pair<const char*, const char*> refused[] = {
        {"[1e128]", "Exponent out of range"},
        {"[1.5e-128]", "Exponent out of range"},
        {"[1e99999999999999999999999999999999]", "Exponent out of range"},
        {"[1e-99999999999999999999999999999999]", "Exponent out of range"},
        {"[0.0000000000000000000000000000000000001e-200]", "Exponent out of range"},
        {"[1e18446744073709551616]", "Exponent out of range"},
        {"[9e9223372036854775807]", "Exponent out of range"},
    };
    for (const auto& [text, message] : refused)
        EXPECT_EQ(failureOf(text), message) << text;
    // A million digits are refused without overflowing any count.
    EXPECT_EQ(failureOf("[" + std::string(1000000, '7') + "]"), "Precision is too high");
    EXPECT_EQ(failureOf("[1." + std::string(1000000, '0') + "]"), "Precision is too high");
    EXPECT_EQ(failureOf("[1e" + std::string(1000000, '9') + "]"), "Exponent out of range");
}

// A document fed in two pieces at every position, and byte by byte, must give
// exactly what one piece gives: the same value, or the same message.
void expectSplitInvariant(const std::string& text)
{
    QJJsonParser oneShot;
    auto whole = oneShot.objectWithString(text);

    auto feed = [&](const std::vector<std::string_view>& pieces, std::string* error) -> std::optional<Value> {
        QJJsonStreamParserAccumulator accumulator;
        QJJsonStreamParserAdapter adapter;
        adapter.setDelegate(&accumulator);
        QJJsonStreamParser parser;
        parser.setDelegate(&adapter);
        int status = QJJsonParserWaitingForData;
        for (std::string_view piece : pieces)
            status = parser.parse(piece);
        if (status == QJJsonParserComplete)
            return accumulator.value();
        *error = status == QJJsonParserWaitingForData ? "Unexpected end of input" : parser.error();
        return std::nullopt;
    };

    const std::string_view all(text);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        std::string error;
        auto split = feed({all.substr(0, cut), all.substr(cut)}, &error);
        ASSERT_EQ(split.has_value(), whole.has_value()) << "cut at " << cut << " of " << text;
        if (whole)
            EXPECT_TRUE(identical(*split, *whole)) << "cut at " << cut << " of " << text;
        else
            EXPECT_EQ(error, oneShot.error()) << "cut at " << cut << " of " << text;
    }
    std::vector<std::string_view> bytes;
    for (size_t i = 0; i < text.size(); ++i)
        bytes.push_back(all.substr(i, 1));
    std::string error;
    auto piecewise = feed(bytes, &error);
    ASSERT_EQ(piecewise.has_value(), whole.has_value()) << text;
    if (whole)
        EXPECT_TRUE(identical(*piecewise, *whole)) << text;
    else
        EXPECT_EQ(error, oneShot.error()) << text;
}

TEST(JsonStreamParser, PiecesGiveTheOneShotResult)
{
    const char* documents[] = {
        R"({"name": "K\u00e9strova \ud83d\ude00", "n": [0, -12, 3.25e-2, 1E5, 12345678901234567890123],)"
        R"( "t": true, "f": false, "z": null, "s": "a\"b\\c\/d\n\u0041", "e": {}, "x": [[], [{}]], "caf)"
        "\xC3\xA9\": \"\xE2\x82\xAC\xF0\x9F\x98\x80\"}",
        "[1]",
        "[\"\\ud83d\\ude00\"]",
        "[\"\\ud83dxyzxyz\"]",
        "[\"\\ud83d\\u0041\"]",
        "[tru]",
        "[1.]",
        "[\"\xC3\xA9\xC3\"]",
        "[01]",
        "{\"a\":1,}",
        "[1]x",
        "[1e128, 2]",
        "   [ 1 , 2 ]   ",
    };
    for (const char* text : documents)
        expectSplitInvariant(text);
}

TEST(JsonStreamParser, StatusAcrossPiecesAndAfterErrors)
{
    QJJsonStreamParserAccumulator accumulator;
    QJJsonStreamParserAdapter adapter;
    adapter.setDelegate(&accumulator);
    QJJsonStreamParser parser;
    parser.setDelegate(&adapter);
    // The number is not reported yet: the piece could end inside it.
    EXPECT_EQ(parser.parse("[1"), QJJsonParserWaitingForData);
    EXPECT_EQ(parser.parse("]"), QJJsonParserComplete);
    EXPECT_TRUE(identical(accumulator.value(), Value::array({1})));
    EXPECT_EQ(parser.parse("  "), QJJsonParserComplete);
    EXPECT_EQ(parser.parse(" tr"), QJJsonParserComplete);  // ends inside a token: still complete

    QJJsonStreamParser failing;
    EXPECT_EQ(failing.parse("[,"), QJJsonParserError);
    EXPECT_EQ(failing.error(), "Token 'value separator' not expected at array start");
    EXPECT_EQ(failing.parse("1]"), QJJsonParserError);
    EXPECT_EQ(failing.error(), "Token 'value separator' not expected at array start");
}

TEST(JsonStreamParser, MultipleDocumentsAndSkippedLevels)
{
    struct Collector : QJJsonStreamParserAdapterDelegate {
        std::vector<Value> found;
        void parserFoundArray(QJJsonStreamParser*, Value v) override { found.push_back(std::move(v)); }
        void parserFoundObject(QJJsonStreamParser*, Value v) override { found.push_back(std::move(v)); }
    };
    {
        Collector collector;
        QJJsonStreamParserAdapter adapter;
        adapter.setDelegate(&collector);
        QJJsonStreamParser parser;
        parser.setDelegate(&adapter);
        parser.setSupportMultipleDocuments(true);
        EXPECT_EQ(parser.parse("[1] {\"a\":2}\n[]"), QJJsonParserWaitingForData);
        ASSERT_EQ(collector.found.size(), 3u);
        EXPECT_TRUE(identical(collector.found[1], Value::dictionary({{"a", 2}})));
    }
    {
        // One level skipped: each element of the outer array arrives alone.
        Collector collector;
        QJJsonStreamParserAdapter adapter;
        adapter.setDelegate(&collector);
        adapter.setLevelsToSkip(1);
        QJJsonStreamParser parser;
        parser.setDelegate(&adapter);
        EXPECT_EQ(parser.parse("[{\"a\":1}, [2], 3, \"s\"]"), QJJsonParserComplete);
        ASSERT_EQ(collector.found.size(), 4u);
        EXPECT_TRUE(identical(collector.found[0], Value::dictionary({{"a", 1}})));
        EXPECT_TRUE(identical(collector.found[1], Value::array({2})));
        EXPECT_TRUE(identical(collector.found[2], Value(3)));
        EXPECT_TRUE(identical(collector.found[3], Value("s")));
    }
}

TEST(JsonParser, FrontEndLogsFailures)
{
    LogCapture log;
    EXPECT_TRUE(identical(*JSONValue("{\"ok\":true}"), Value::dictionary({{"ok", true}})));
    EXPECT_EQ(JSONValue("[1,]"), std::nullopt);
    const std::string bytes = "[\"\xFF\"]";
    EXPECT_EQ(JSONValue(fnd::Data(bytes.begin(), bytes.end())), std::nullopt);
    const std::vector<std::string> lines = log.stop();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "-JSONValue failed. Error is: Token 'end of array' not expected as array value");
    EXPECT_EQ(lines[1], "-JSONValue failed. Error is: Broken Unicode encoding");
}

}  // namespace
