#include "JSONTestSupport.h"

#include "postcard/json/PC_JDSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using fnd::Value;
using postcard_test::decode;

namespace {

std::optional<std::string> encodeOrNothing(const Value& value, unsigned serializeOptions = 0)
{
    auto text = PC_JDSerializer::serializeObject(value, serializeOptions, JDEncodeAsString, {}, nullptr);
    if (!text)
        return std::nullopt;
    return text->string();
}

std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

Value nestedValue(size_t depth)
{
    Value value = Value::array();
    for (size_t i = 1; i < depth; ++i)
        value = Value::array({value});
    return value;
}

TEST(PostcardJSONNesting, FiveHundredTwelveLevelsReadAndWriteDeeperFailCleanly)
{
    EXPECT_TRUE(decode(nestedArrays(512)).value);
    const auto tooDeep = decode(nestedArrays(513));
    EXPECT_FALSE(tooDeep.value);
    EXPECT_EQ(tooDeep.message, "Nesting too deep.");
    EXPECT_EQ(tooDeep.index, 512);

    // A reply of nothing but brackets fails at the bound, far from the stack's end.
    const auto hostile = decode(std::string(100000, '['));
    EXPECT_FALSE(hostile.value);
    EXPECT_EQ(hostile.message, "Nesting too deep.");

    EXPECT_EQ(encodeOrNothing(nestedValue(512)), nestedArrays(512));
    fnd::Error error;
    EXPECT_FALSE(PC_JDSerializer::serializeObject(nestedValue(513), 0, JDEncodeAsString, {}, &error));
    EXPECT_EQ(error.localizedDescription(), "Nesting too deep.");
}

TEST(PostcardJSONNesting, ObjectsCountAsLevelsToo)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "{\"k\":[";
    text += "1";
    for (int i = 0; i < 300; ++i)
        text += "]}";
    const auto decoded = decode(text);
    EXPECT_FALSE(decoded.value);
    EXPECT_EQ(decoded.message, "Nesting too deep.");
}

// Trees of every kind JSON carries, deep and wide; strings with escapes,
// multi-byte characters and control characters (never U+0000, which the
// reader refuses) and keys that sort differently as bytes.
class TreeGenerator {
public:
    explicit TreeGenerator(uint32_t seed) : random_(seed) {}

    Value tree(int depth)
    {
        const int kind = pick(depth > 0 ? 9 : 7);
        switch (kind) {
        case 0: return Value();
        case 1: return Value(pick(2) == 1);
        case 2: return Value(static_cast<int64_t>(random_()));
        case 3: return Value(static_cast<unsigned long long>(random_()) | (1ull << 63));
        case 4:
            return Value(std::uniform_real_distribution<double>(-1e6, 1e6)(random_) * std::pow(10.0, pick(40) - 20));
        case 5:
        case 6: return Value(text());
        case 7: {
            Value items = Value::array();
            for (int i = pick(6); i > 0; --i)
                items.append(tree(depth - 1));
            return items;
        }
        default: {
            Value entries = Value::dictionary();
            for (int i = pick(6); i > 0; --i)
                entries.set(text(), tree(depth - 1));
            return entries;
        }
        }
    }

private:
    int pick(int n) { return static_cast<int>(random_() % static_cast<uint64_t>(n)); }

    std::string text()
    {
        static const char* const pieces[] = {"a",    "Z",    " ",    "\"",       "\\",           "/",
                                             "\n",   "\x01", "\x1f", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                             "\x7f", "0",    "{",    "]"};
        std::string s;
        for (int i = pick(8); i > 0; --i)
            s += pieces[pick(16)];
        return s;
    }

    std::mt19937_64 random_;
};

TEST(PostcardJSONRoundTrip, DecodingWhatWasEncodedGivesTheSameTree)
{
    TreeGenerator generator(20261214);
    for (int i = 0; i < 300; ++i) {
        Value tree = i % 2 ? Value::array({generator.tree(6)}) : Value::dictionary({{"root", generator.tree(6)}});
        for (unsigned options :
             {0u, JDSerializeOptionPretty, JDSerializeOptionEscapeUnicode | JDSerializeOptionEscapeForwardSlashes}) {
            const auto text = encodeOrNothing(tree, options);
            ASSERT_TRUE(text) << tree.description();
            const auto decoded = decode(*text);
            ASSERT_TRUE(decoded.value) << decoded.message << " in " << *text;
            EXPECT_EQ(*decoded.value, tree) << *text;
        }
    }
    // Wide: one array of many entries.
    Value wide = Value::array();
    for (int i = 0; i < 20000; ++i)
        wide.append(generator.tree(1));
    const auto text = encodeOrNothing(wide);
    ASSERT_TRUE(text);
    EXPECT_EQ(*decode(*text).value, wide);
}

TEST(PostcardJSONRoundTrip, EveryProperPrefixOfADocumentFails)
{
    const std::string document =
        "{\"result\": \"ok\", \"list\": [1, -2.5e3, true, false, null, \"a\\u00e9\\n\xF0\x9F\x98\x80\"], "
        "\"nested\": {\"x\": [{}, []], \"y\": 18446744073709551615}}";
    ASSERT_TRUE(decode(document).value);
    for (size_t length = 0; length < document.size(); ++length) {
        const auto decoded = decode(std::string_view(document).substr(0, length));
        EXPECT_FALSE(decoded.value) << length;
        EXPECT_FALSE(decoded.message.empty()) << length;
    }
}

}  // namespace
