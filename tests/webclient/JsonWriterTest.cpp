#include "JsonTestSupport.h"

#include "support/LogCapture.h"
#include "webclient/JSONRepresentation.h"
#include "webclient/QJJsonBase.h"
#include "webclient/QJJsonParser.h"
#include "webclient/QJJsonStreamWriter.h"
#include "webclient/QJJsonStreamWriterAccumulator.h"
#include "webclient/QJJsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using testing_support::LogCapture;

namespace {

using fnd::Value;

std::string write(const Value& value, bool humanReadable = false)
{
    QJJsonWriter writer;
    writer.setHumanReadable(humanReadable);
    auto text = writer.stringWithObject(value);
    return text ? *text : "<" + writer.error() + ">";
}

TEST(JsonWriter, CompactAndIndentedLayout)
{
    const Value sample = Value::dictionary({{"a", Value::array({1, 2})}});
    EXPECT_EQ(write(sample), "{\"a\":[1,2]}");
    EXPECT_EQ(write(sample, true), "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(write(Value::dictionary(), true), "{\n}");
    EXPECT_EQ(write(Value::array(), true), "[\n]");
    EXPECT_EQ(write(Value::array({Value::array(), Value::dictionary()}), true), "[\n  [\n  ],\n  {\n  }\n]");

    const Value mixed = Value::dictionary({
        {"b", Value::dictionary({{"x", Value()}, {"y", false}})},
        {"a", "text"},
        {"c", Value::array({1.5, -3, true})},
    });
    EXPECT_EQ(write(mixed), R"({"a":"text","b":{"x":null,"y":false},"c":[1.5,-3,true]})");
    EXPECT_EQ(write(mixed, true),
              "{\n"
              "  \"a\": \"text\",\n"
              "  \"b\": {\n"
              "    \"x\": null,\n"
              "    \"y\": false\n"
              "  },\n"
              "  \"c\": [\n"
              "    1.5,\n"
              "    -3,\n"
              "    true\n"
              "  ]\n"
              "}");
}

TEST(JsonWriter, StringEscapesAndNumbers)
{
    EXPECT_EQ(write(Value::array({std::string("\x01", 1)})), "[\"\\u0001\"]");
    EXPECT_EQ(write(Value::array({std::string("\x1f\b\t\n\f\r\"\\/", 9)})), "[\"\\u001f\\b\\t\\n\\f\\r\\\"\\\\/\"]");
    EXPECT_EQ(write(Value::array({std::string("\0", 1)})), "[\"\\u0000\"]");
    EXPECT_EQ(write(Value::array({"caf\xC3\xA9 \xF0\x9F\x98\x80"})), "[\"caf\xC3\xA9 \xF0\x9F\x98\x80\"]");
    // The same string twice comes from the writer's cache unchanged.
    EXPECT_EQ(write(Value::array({"a\"b", "a\"b"})), "[\"a\\\"b\",\"a\\\"b\"]");
    // A string that is not UTF-8 would make unreadable JSON.
    EXPECT_EQ(write(Value::array({"\xC3"})), "<Broken Unicode encoding>");

    EXPECT_EQ(write(Value::array({true, false, Value(int8_t{1}), int64_t{-9223372036854775807} - 1})),
              "[true,false,1,-9223372036854775808]");
    EXPECT_EQ(write(Value::array({18446744073709551615ull})), "[18446744073709551615]");
    EXPECT_EQ(write(Value::array({0.1, 1.0, -2.5e-7, 1e100, 3.0})), "[0.1,1.0,-2.5e-07,1e+100,3.0]");
}

TEST(JsonWriter, Failures)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<Value, std::string> cases[] = {
        {Value(inf), "Not valid type for JSON"},
        {Value("top-level string"), "Not valid type for JSON"},
        {Value(), "Not valid type for JSON"},
        {Value::array({inf}), "+Infinity is not a valid number in JSON"},
        {Value::array({-inf}), "-Infinity is not a valid number in JSON"},
        {Value::array({std::nan("")}), "NaN is not a valid number in JSON"},
        {Value::dictionary({{"k", Value::array({1, std::nan("")})}}), "NaN is not a valid number in JSON"},
        {Value::array({fnd::Data{1, 2}}), "JSON serialisation not supported for data"},
        {Value::array({fnd::Date::fromTimeIntervalSince1970(0)}), "JSON serialisation not supported for date"},
    };
    for (const auto& [value, message] : cases)
        EXPECT_EQ(write(value), "<" + message + ">") << value.description();

    EXPECT_EQ(write(Value::array({"inside an array"})), "[\"inside an array\"]");

    // Error objects and the front end's log line.
    QJJsonWriter writer;
    fnd::Error error;
    EXPECT_EQ(writer.stringWithObject(Value(1), &error), std::nullopt);
    EXPECT_EQ(error.domain, "org.marrowin.QJJsonWriter.ErrorDomain");
    EXPECT_EQ(error.localizedDescription(), "Not valid type for JSON");
    LogCapture log;
    EXPECT_EQ(JSONRepresentation(Value::array({1, 2})), "[1,2]");
    EXPECT_EQ(JSONRepresentation(Value("x")), std::nullopt);
    EXPECT_EQ(log.stop(), std::vector<std::string>{"-JSONRepresentation failed. Error is: Not valid type for JSON"});
}

TEST(JsonWriter, DepthLimit)
{
    auto nested = [](int depth) {
        Value v = Value::array();
        for (int i = 1; i < depth; ++i)
            v = Value::array({v});
        return v;
    };
    EXPECT_EQ(write(nested(32)), std::string(32, '[') + std::string(32, ']'));
    EXPECT_EQ(write(nested(33)), "<Nested too deep>");
    QJJsonWriter unlimited;
    unlimited.setMaxDepth(0);
    EXPECT_EQ(unlimited.stringWithObject(nested(200)), std::string(200, '[') + std::string(200, ']'));
}

TEST(JsonWriter, SortedKeys)
{
    const Value value = Value::dictionary({{"b", 1}, {"a", 2}, {"C", 3}});
    QJJsonWriter writer;
    writer.setSortKeys(true);
    EXPECT_EQ(writer.stringWithObject(value), R"({"C":3,"a":2,"b":1})");
    writer.setSortKeysComparator([](const std::string& x, const std::string& y) { return x > y; });
    EXPECT_EQ(writer.stringWithObject(value), R"({"b":1,"a":2,"C":3})");
}

struct Collect : QJJsonStreamWriterDelegate {
    std::string text;
    void writerAppendBytes(QJJsonStreamWriter*, const uint8_t* bytes, size_t length) override
    {
        text.append(reinterpret_cast<const char*>(bytes), length);
    }
};

TEST(JsonStreamWriter, StateRules)
{
    Collect out;
    QJJsonStreamWriter writer;
    writer.setDelegate(&out);
    EXPECT_TRUE(writer.writeObjectOpen());
    EXPECT_FALSE(writer.writeNumber(1));  // a key must come first
    EXPECT_EQ(writer.error(), "JSON object key must be string");
    EXPECT_FALSE(writer.writeArrayOpen());
    EXPECT_EQ(writer.error(), "JSON object key must be string");
    EXPECT_TRUE(writer.writeString("k"));
    EXPECT_FALSE(writer.writeObjectClose());  // a key without its value
    EXPECT_FALSE(writer.writeArrayClose());
    EXPECT_TRUE(writer.writeNull());
    EXPECT_FALSE(writer.writeArrayClose());  // the open container is an object
    EXPECT_TRUE(writer.writeObjectClose());
    EXPECT_EQ(out.text, "{\"k\":null}");

    // After the top-level container, the stream is closed.
    for (auto attempt : std::vector<std::function<bool()>>{
             [&] { return writer.writeArrayOpen(); }, [&] { return writer.writeObjectOpen(); },
             [&] { return writer.writeString("x"); }, [&] { return writer.writeBool(true); },
             [&] { return writer.writeNull(); }, [&] { return writer.writeArrayClose(); },
             [&] { return writer.writeObjectClose(); }, [&] { return writer.writeArray({}); }}) {
        writer.setError("");
        EXPECT_FALSE(attempt());
        EXPECT_EQ(writer.error(), "Stream is closed");
    }
    EXPECT_EQ(out.text, "{\"k\":null}");

    // Closing what was never opened is refused, not a crash.
    QJJsonStreamWriter fresh;
    EXPECT_FALSE(fresh.writeArrayClose());
    EXPECT_FALSE(fresh.writeObjectClose());
}

// A random value tree of every JSON kind.
Value randomValue(std::mt19937& rng, int depth)
{
    const int kind = static_cast<int>(rng() % (depth > 4 ? 6 : 8));
    switch (kind) {
    case 0: return Value();
    case 1: return Value(rng() % 2 == 0);
    case 2: return Value(static_cast<int64_t>(rng()) * (rng() % 2 ? 1 : -1) * static_cast<int64_t>(rng() % 100000));
    case 3: {
        double d = std::ldexp(static_cast<double>(rng()), static_cast<int>(rng() % 200) - 100);
        return Value(rng() % 2 ? d : -d);
    }
    case 4:
    case 5: {
        static const char* pieces[] = {"a", "\"",   "\\", "/", "\n", "\x01", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                       " ", "\x7F", "\t"};
        std::string s;
        for (unsigned n = rng() % 8; n > 0; --n)
            s += pieces[rng() % std::size(pieces)];
        return Value(s);
    }
    case 6: {
        Value a = Value::array();
        for (unsigned n = rng() % 5; n > 0; --n)
            a.append(randomValue(rng, depth + 1));
        return a;
    }
    default: {
        Value d = Value::dictionary();
        for (unsigned n = rng() % 5; n > 0; --n)
            d.set("k" + std::to_string(rng() % 10) + (rng() % 3 ? "" : "\xC3\xA9\"\n"), randomValue(rng, depth + 1));
        return d;
    }
    }
}

TEST(JsonWriter, ParsingWhatWasWrittenGivesTheSameValue)
{
    std::mt19937 rng(2026);
    for (int i = 0; i < 300; ++i) {
        Value v = randomValue(rng, 0);
        if (!v.isArray() && !v.isDictionary())
            v = Value::array({v});
        for (bool humanReadable : {false, true}) {
            QJJsonWriter writer;
            writer.setHumanReadable(humanReadable);
            auto text = writer.stringWithObject(v);
            ASSERT_TRUE(text) << writer.error();
            QJJsonParser parser;
            auto back = parser.objectWithString(*text);
            ASSERT_TRUE(back) << parser.error() << " in " << *text;
            EXPECT_TRUE(json_test::identical(*back, v)) << *text;
        }
    }
}

TEST(JsonBase, ErrorTraceChainsUnderlyingErrors)
{
    QJJsonBase base;
    EXPECT_EQ(base.maxDepth(), 512u);
    std::vector<std::pair<std::string, bool>> notes;
    base.setObserver([&](std::string_view key, bool prior) { notes.emplace_back(std::string(key), prior); });
    base.addErrorWithCode(3, "first");
    base.addErrorWithCode(4, "second");
    ASSERT_EQ(base.errorTrace().size(), 2u);
    EXPECT_EQ(base.errorTrace()[1].domain, "org.marrowin.JSON.ErrorDomain");
    EXPECT_EQ(base.errorTrace()[1].code, 4);
    EXPECT_EQ(base.errorTrace()[1].localizedDescription(), "second");
    EXPECT_EQ(base.errorTrace()[1].userInfo["NSUnderlyingError"]["code"].integerValue(), 3);
    EXPECT_FALSE(base.errorTrace()[0].userInfo.contains("NSUnderlyingError"));
    base.clearErrorTrace();
    EXPECT_TRUE(base.errorTrace().empty());
    EXPECT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes.front(), std::make_pair(std::string("errorTrace"), true));
}

}  // namespace
