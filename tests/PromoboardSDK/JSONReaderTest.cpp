#include "JSONTestSupport.h"

#include "PromoboardSDK/json/PMJSONDeserializer.h"

#include "foundation/Utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using promo_json_test::bytesOf;
using promo_json_test::sameValue;

fnd::Data utf32(std::u32string_view text, fnd::ByteOrder order)
{
    fnd::Data bytes;
    for (char32_t c : text)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(c >> (order == fnd::ByteOrder::BigEndian ? 24 - 8 * i : 8 * i)));
    return bytes;
}

enum class Kind { Any, Dictionary, Array };

// What one reading gives: a value, nothing at all, or an error.
struct Outcome {
    Outcome(fnd::Value v) : value(std::move(v)) {}
    static Outcome nothing() { return Outcome(); }
    static Outcome error(int64_t code, std::string_view domain = kPMJSONScannerErrorDomain)
    {
        Outcome failure;
        failure.domain = domain;
        failure.code = code;
        return failure;
    }

    std::optional<fnd::Value> value;
    std::string domain;
    int64_t code = 0;

private:
    Outcome() = default;
};

struct ReadCase {
    const char* what;
    fnd::Data input;
    Outcome expected;
    Kind kind = Kind::Any;
    bool strict = false;
};

fnd::Result<std::optional<fnd::Value>> readAs(PMJSONDeserializer& reader, Kind kind, fnd::Data input)
{
    switch (kind) {
    case Kind::Dictionary: return std::optional<fnd::Value>(FND_TRY(reader.deserializeAsDictionary(std::move(input))));
    case Kind::Array: return std::optional<fnd::Value>(FND_TRY(reader.deserializeAsArray(std::move(input))));
    case Kind::Any: break;
    }
    return reader.deserialize(std::move(input));
}

void expectOutcome(const ReadCase& c, PMJSONDeserializer& reader)
{
    SCOPED_TRACE(c.what);
    const auto result = readAs(reader, c.kind, c.input);
    if (c.expected.code != 0) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().domain, c.expected.domain);
        EXPECT_EQ(result.error().code, c.expected.code);
        return;
    }
    ASSERT_TRUE(result.ok()) << result.error().localizedDescription();
    ASSERT_EQ(result->has_value(), c.expected.value.has_value());
    if (c.expected.value) {
        EXPECT_TRUE(sameValue(**result, *c.expected.value)) << (*result)->description();
    }
}

TEST(JSONReaderTest, ReadsValuesAndReportsErrors)
{
    using fnd::Value;
    const std::u32string wide = U"{\"k\":\"\u00e9\U0001F600\",\"n\":[1,2.5]}";
    const Value wideValue = Value::dictionary({{"k", "\xC3\xA9\xF0\x9F\x98\x80"}, {"n", Value::array({1, 2.5})}});
    const ReadCase cases[] = {
        {"a comma before the closing brace", bytesOf(R"({"a":1,})"), {Value::dictionary({{"a", 1}})}},
        {"a comma before the closing bracket", bytesOf("[1,2,]"), {Value::array({1, 2})}},
        {"a bare word that is not true in a dictionary", bytesOf(R"({"a":tru})"), Outcome::error(-105)},
        {"a bare word that is not true alone", bytesOf("tru"), Outcome::nothing()},
        {"a bare word that is not null alone", bytesOf("nul"), Outcome::nothing()},
        {"a bare word that is not true in an array", bytesOf("[tru]"), Outcome::error(-203)},
        {"true, false and null", bytesOf("[true,false,null]"), {Value::array({true, false, nullptr})}},
        {"a \\u escape", bytesOf(R"("\u00e9")"), {Value("\xC3\xA9")}},
        {"a \\u escape in upper case", bytesOf(R"("\u00C9")"), {Value("\xC3\x89")}},
        {"a surrogate pair", bytesOf(R"("\ud83d\ude00")"), {Value("\xF0\x9F\x98\x80")}},
        {"a lone surrogate", bytesOf(R"("\ud83dx")"), {Value("\xEF\xBF\xBDx")}},
        {"the short escapes", bytesOf(R"("\"\\\/\b\f\n\r\t")"), {Value("\"\\/\b\f\n\r\t")}},
        {"an unknown escape", bytesOf(R"("\q")"), {Value("q")}},
        {"an unknown escape, strict", bytesOf(R"("\q")"), Outcome::error(-303), Kind::Any, true},
        {"a \\u escape with a bad digit", bytesOf(R"("\u00g9")"), Outcome::error(-302)},
        {"a \\u escape cut short", bytesOf(R"("\u00)"), Outcome::error(-302)},
        {"a string without its closing quote", bytesOf(R"("abc)"), Outcome::error(-304)},
        {"a string in apostrophes", bytesOf("'abc'"), Outcome::error(-301)},
        {"an integer", bytesOf("10"), {Value(10)}},
        {"a negative integer", bytesOf("-3"), {Value(-3)}},
        {"a real", bytesOf("1.5"), {Value(1.5)}},
        {"a leading zero is decimal", bytesOf("010"), {Value(10)}},
        {"an exponent makes a real", bytesOf("1e3"), {Value(1000.0)}},
        {"a negative exponent", bytesOf("25E-1"), {Value(2.5)}},
        {"the largest signed integer", bytesOf("9223372036854775807"), {Value(int64_t{9223372036854775807})}},
        {"an unsigned integer above the signed range",
         bytesOf("18446744073709551615"),
         {Value(uint64_t{18446744073709551615U})}},
        {"an integer beyond 64 bits", bytesOf("18446744073709551616"), Outcome::error(-401)},
        {"a negative integer beyond 64 bits", bytesOf("-9223372036854775809"), Outcome::error(-401)},
        {"a real beyond range", bytesOf("1e999"), Outcome::error(-401)},
        {"a minus alone", bytesOf("-"), Outcome::error(-401)},
        {"two points", bytesOf("1.2.3"), Outcome::error(-401)},
        {"UTF-16 little-endian",
         fnd::encodeUtf16(fnd::utf16ToUtf8(u"{\"k\":\"\u00e9\U0001F600\",\"n\":[1,2.5]}"), fnd::ByteOrder::LittleEndian,
                          false),
         {wideValue}},
        {"UTF-16 big-endian",
         fnd::encodeUtf16(fnd::utf16ToUtf8(u"{\"k\":\"\u00e9\U0001F600\",\"n\":[1,2.5]}"), fnd::ByteOrder::BigEndian,
                          false),
         {wideValue}},
        {"UTF-32 big-endian", utf32(wide, fnd::ByteOrder::BigEndian), {wideValue}},
        {"UTF-32 little-endian", utf32(wide, fnd::ByteOrder::LittleEndian), {wideValue}},
        {"UTF-32 with a unit that is no character", utf32(U"[\"\x110000\"]", fnd::ByteOrder::BigEndian),
         Outcome::error(-12)},
        {"malformed UTF-8", bytesOf("[\"\xFF\xFE\"]"), Outcome::error(-12)},
        {"empty data", {}, Outcome::error(-11, kPMJSONDeserializerErrorDomain)},
        {"an array read as a dictionary", bytesOf("[1]"), Outcome::error(-101), Kind::Dictionary},
        {"a dictionary read as an array", bytesOf("{}"), Outcome::error(-201), Kind::Array},
        {"white space before a dictionary",
         bytesOf("\n {\"a\":[]}"),
         {Value::dictionary({{"a", Value::array()}})},
         Kind::Dictionary},
        {"what follows the value is ignored", bytesOf("{}x"), {Value::dictionary()}},
        {"a key that occurs twice keeps its last value", bytesOf(R"({"a":1,"a":2})"), {Value::dictionary({{"a", 2}})}},
        {"white space everywhere",
         bytesOf(" { \"a\" : [ 1 , { } ] , \"b\" : \"c\" } "),
         {Value::dictionary({{"a", Value::array({1, Value::dictionary()})}, {"b", "c"}})}},
        {"a character that starts no value", bytesOf("@"), Outcome::error(-15)},
        {"nothing but white space", bytesOf("  "), Outcome::error(-15)},
        {"a key that is no string", bytesOf("{1:2}"), Outcome::error(-102)},
        {"a key without a colon", bytesOf(R"({"a" 1})"), Outcome::error(-103)},
        {"a dictionary that ends early", bytesOf(R"({"a":1)"), Outcome::error(-105)},
        {"a bad value in a dictionary", bytesOf(R"({"a":@})"), Outcome::error(-104)},
        {"a bad value deep in a dictionary", bytesOf(R"({"a":[["\u00zz"]]})"), Outcome::error(-104)},
        {"a bad value in an array", bytesOf("[1,@]"), Outcome::error(-202)},
        {"an array that ends early", bytesOf("[1,"), Outcome::error(-202)},
        {"array values without a comma", bytesOf("[1 2]"), Outcome::error(-204)},
    };
    for (const ReadCase& c : cases) {
        PMJSONDeserializer reader = PMJSONDeserializer::deserializer();
        reader.scanner().setStrictEscapeCodes(c.strict);
        expectOutcome(c, reader);
    }
}

TEST(JSONReaderTest, ScannerErrorsCarryTheirMessage)
{
    const struct {
        const char* input;
        const char* message;
    } cases[] = {
        {R"({"a":tru})", "Could not scan dictionary. Key value pairs not delimited with a ',' character."},
        {"[1 2]", "Could not scan array. Array not terminated by a ']' character."},
        {"'a'", "Could not scan string constant. String not started by a '\"' character."},
        {"\xFF\xFE\xFD\xFC", "Could not scan data. Data wasn't encoded properly?"},
    };
    for (const auto& c : cases) {
        const auto result = PMJSONDeserializer::deserializer().deserialize(bytesOf(c.input));
        ASSERT_FALSE(result.ok()) << c.input;
        EXPECT_EQ(result.error().localizedDescription(), c.message);
    }
    const auto empty = PMJSONDeserializer::deserializer().deserialize({});
    ASSERT_FALSE(empty.ok());
    EXPECT_FALSE(empty.error().userInfo.contains(fnd::Error::kLocalizedDescriptionKey));
}

TEST(JSONReaderTest, WithoutANullObjectNullsAreLeftOut)
{
    PMJSONDeserializer reader = PMJSONDeserializer::deserializer();
    reader.setNullObject(std::nullopt);
    const auto dictionary = reader.deserialize(bytesOf(R"({"a":null,"b":[null,1]})"));
    ASSERT_TRUE(dictionary.ok());
    EXPECT_TRUE(sameValue(**dictionary, fnd::Value::dictionary({{"b", fnd::Value::array({1})}})));

    reader.setNullObject(fnd::Value("none"));
    const auto replaced = reader.deserialize(bytesOf("[null]"));
    ASSERT_TRUE(replaced.ok());
    EXPECT_TRUE(sameValue(**replaced, fnd::Value::array({"none"})));
}

TEST(JSONReaderTest, TheAllowedEncodingReadsWhatTheDetectedOneCannot)
{
    PMJSONDeserializer reader = PMJSONDeserializer::deserializer();
    EXPECT_FALSE(reader.deserialize(bytesOf("[\"caf\xE9\"]")).ok());
    reader.setAllowedEncoding(PMTextEncoding::Latin1);
    const auto latin1 = reader.deserialize(bytesOf("[\"caf\xE9\"]"));
    ASSERT_TRUE(latin1.ok());
    EXPECT_TRUE(sameValue(**latin1, fnd::Value::array({"caf\xC3\xA9"})));
}

std::string nested(size_t levels, char open, char close)
{
    return std::string(levels, open) + std::string(levels, close);
}

TEST(JSONReaderTest, NestingIsBoundedInsteadOfOverflowingTheStack)
{
    const size_t limit = PMJSONScanner::kMaximumDepth;
    PMJSONDeserializer reader = PMJSONDeserializer::deserializer();
    EXPECT_TRUE(reader.deserialize(bytesOf(nested(limit, '[', ']'))).ok());

    const auto tooDeep = reader.deserialize(bytesOf(nested(limit + 1, '[', ']')));
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_EQ(tooDeep.error().code, -202);

    const auto insideADictionary = reader.deserialize(bytesOf("{\"a\":" + nested(limit, '[', ']') + "}"));
    ASSERT_FALSE(insideADictionary.ok());
    EXPECT_EQ(insideADictionary.error().code, -104);

    const auto endless = reader.deserialize(bytesOf(std::string(100000, '[')));
    ASSERT_FALSE(endless.ok());
    EXPECT_EQ(endless.error().code, -202);
}

TEST(JSONReaderTest, AFailureMovesTheCursorBackToWhereTheValueBegan)
{
    PMJSONScanner scanner;
    ASSERT_TRUE(scanner.setData(bytesOf(R"(  {"a":[1,"b)")).ok());
    EXPECT_FALSE(scanner.scanJSONObject().ok());
    EXPECT_EQ(scanner.scanLocation(), 2u);

    ASSERT_TRUE(scanner.setData(bytesOf(R"([1,2] rest)")).ok());
    ASSERT_TRUE(scanner.scanJSONArray().ok());
    EXPECT_EQ(scanner.remainingString(), " rest");
}

}  // namespace
