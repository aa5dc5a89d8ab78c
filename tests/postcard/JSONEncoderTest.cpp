#include "postcard/json/PC_JDSerializer.h"
#include "postcard/json/PC_JSONDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using fnd::Value;

namespace {

// The text, or "<error message>".
std::string encode(const Value& value, unsigned serializeOptions = 0, unsigned encodeOption = JDEncodeAsString,
                   const PC_JDSerializer::Formatter& formatter = {})
{
    fnd::Error error;
    auto text = PC_JDSerializer::serializeObject(value, serializeOptions, encodeOption, formatter, &error);
    if (!text) {
        EXPECT_EQ(error.domain, "JDErrorDomain");
        EXPECT_EQ(error.code, -1);
        return "<" + error.localizedDescription() + ">";
    }
    EXPECT_TRUE(text->isString());
    return text->string();
}

TEST(PostcardJSONEncoder, StringsAreEscapedByTheOptions)
{
    const Value quoteBackslashSlashLF = Value::array({"\"\\/\n"});
    EXPECT_EQ(encode(quoteBackslashSlashLF), "[\"\\\"\\\\/\\n\"]");
    EXPECT_EQ(encode(quoteBackslashSlashLF, JDSerializeOptionEscapeForwardSlashes), "[\"\\\"\\\\\\/\\n\"]");
    EXPECT_EQ(encode(Value::array({std::string("\x01\x1f\b\t\f\r", 6)})), "[\"\\u0001\\u001f\\b\\t\\f\\r\"]");
    EXPECT_EQ(encode(Value::array({"\xC3\xA9"})), "[\"\xC3\xA9\"]");
    EXPECT_EQ(encode(Value::array({"\xC3\xA9"}), JDSerializeOptionEscapeUnicode), "[\"\\u00e9\"]");
    EXPECT_EQ(encode(Value::array({"a\xF0\x9F\x98\x80z"}), JDSerializeOptionEscapeUnicode), "[\"a\\ud83d\\ude00z\"]");
    EXPECT_EQ(encode(Value::array({"\xC3"})), "<Error converting UTF8.>");
    EXPECT_EQ(encode(Value::dictionary({{"k\"", "v"}})), "{\"k\\\"\":\"v\"}");
    EXPECT_EQ(encode(Value::array({"a"}), 0, JDEncodeAsString | JDEncodeOptionStringObjTrimQuotes), "[a]");
}

TEST(PostcardJSONEncoder, NumbersBooleansAndNull)
{
    EXPECT_EQ(encode(Value::array({true, false, Value(), -42, 18446744073709551615ull})),
              "[true,false,null,-42,18446744073709551615]");
    EXPECT_EQ(encode(Value::array({0.1, 1.5, -0.0, 1e300})), "[0.10000000000000001,1.5,-0,1.0000000000000001e+300]");
    const char* notFinite = "<Floating point values must be finite.  JSON does not support NaN or Infinity.>";
    EXPECT_EQ(encode(Value::array({std::nan("")})), notFinite);
    EXPECT_EQ(encode(Value::array({std::numeric_limits<double>::infinity()})), notFinite);
}

TEST(PostcardJSONEncoder, LayoutCompactAndPretty)
{
    EXPECT_EQ(encode(Value::dictionary()), "{}");
    EXPECT_EQ(encode(Value::array()), "[]");
    EXPECT_EQ(encode(Value::dictionary({{"b", 1}, {"a", Value::array()}}), JDSerializeOptionPretty),
              "{\n  \"a\": [\n    \n  ],\n  \"b\": 1\n}");
    EXPECT_EQ(encode(Value::array({1, Value::dictionary({{"x", "y"}})}), JDSerializeOptionPretty),
              "[\n  1,\n  {\n    \"x\": \"y\"\n  }\n]");
    EXPECT_EQ(encode(Value::dictionary({{"b", 1}, {"a", Value::array({2, 3})}})), "{\"a\":[2,3],\"b\":1}");
}

TEST(PostcardJSONEncoder, TheTopLevelAndTheResultKind)
{
    EXPECT_EQ(encode(Value("text"), 0, 10),
              "<Unable to serialize object class string, expected a NSArray or NSDictionary.>");
    EXPECT_EQ(encode(Value(5), 0, 18), "<Unable to serialize object class integer, expected a NSString.>");
    EXPECT_EQ(encode(Value("text"), 0, 18), "\"text\"");
    EXPECT_EQ(encode(Value::array(), 0, 0), "<Unknown encode as type.>");
    EXPECT_EQ(encode(Value::array(), 0, 3), "<Unknown encode as type.>");

    auto data = PC_JDSerializer::serializeObject(Value::array({1}), 0, JDEncodeAsData, {}, nullptr);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, Value(fnd::Data{'[', '1', ']'}));
    EXPECT_EQ(PC_JSONDecoder::stringFromObject(Value::dictionary({{"a", 1}})), "{\"a\":1}");
    EXPECT_EQ(PC_JSONDecoder::pc_stringFromObject(Value::array({"x"})), "[\"x\"]");
    EXPECT_EQ(PC_JSONDecoder::stringFromObject(Value("x")), std::nullopt);
}

TEST(PostcardJSONEncoder, KindsJSONCannotCarryGoThroughTheFormatter)
{
    const Value date = fnd::Date::fromTimeIntervalSince1970(0);
    EXPECT_EQ(encode(Value::array({fnd::Data{1, 2}})), "<Unable to serialize object class data.>");
    EXPECT_EQ(encode(Value::array({date})), "<Unable to serialize object class date.>");

    const PC_JDSerializer::Formatter dateAsText = [](const Value& value) -> std::optional<Value> {
        if (value.isDate())
            return Value("1970-01-01");
        return std::nullopt;
    };
    EXPECT_EQ(encode(Value::array({date}), 0, JDEncodeAsString, dateAsText), "[\"1970-01-01\"]");
    EXPECT_EQ(encode(Value::array({fnd::Data{1}}), 0, JDEncodeAsString, dateAsText),
              "<Unable to serialize object class data.>");
    const PC_JDSerializer::Formatter stillData = [](const Value&) -> std::optional<Value> {
        return Value(fnd::Data{1});
    };
    EXPECT_EQ(encode(Value::array({date}), 0, JDEncodeAsString, stillData),
              "<Unable to serialize object class data that was returned by the unsupported class formatter.  "
              "Original object class was date.>");
}

}  // namespace
