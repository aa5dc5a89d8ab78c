#include "foundation/PropertyList.h"
#include "foundation/Base64.h"
#include "foundation/FileManager.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using fnd::Date;
using fnd::PropertyList;
using fnd::Value;

namespace {

Value roundTrip(const Value& value)
{
    auto text = PropertyList::stringWithPropertyList(value);
    EXPECT_TRUE(text.ok()) << (text ? "" : text.error().localizedDescription());
    if (!text)
        return {};
    auto back = PropertyList::propertyListWithString(*text);
    EXPECT_TRUE(back.ok()) << (back ? "" : back.error().localizedDescription()) << "\n" << *text;
    return back ? *back : Value();
}

std::string wrap(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
        body + "\n</plist>\n";
}

}  // namespace

TEST(Base64, RoundTripsEveryTailLengthAndRejectsGarbage)
{
    fnd::Data bytes;
    for (int length = 0; length < 70; ++length) {
        auto encoded = fnd::Base64::encode(bytes, length % 2 ? 8 : 0);
        auto decoded = fnd::Base64::decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(*decoded, bytes);
        bytes.push_back(static_cast<uint8_t>(length * 37 + 11));
    }
    EXPECT_EQ(fnd::Base64::encode(fnd::Data{'M', 'a'}), "TWE=");
    EXPECT_EQ(*fnd::Base64::decode(" TW\nE= \t"), (fnd::Data{'M', 'a'}));
    EXPECT_EQ(*fnd::Base64::decode("TWE"), (fnd::Data{'M', 'a'}));
    for (const char* bad : {"T", "TWE=A", "TW=E", "=TWE", "TWE*", "TWFu====", "TQ=x"})
        EXPECT_FALSE(fnd::Base64::decode(bad)) << bad;
}

TEST(PropertyList, RoundTripKeepsEveryTypeApart)
{
    fnd::Data binary;
    for (int i = 0; i < 300; ++i)
        binary.push_back(static_cast<uint8_t>(i));
    Value original = Value::dictionary({
        {"int", 42},
        {"negative", -9223372036854775807LL - 1},
        {"real", 0.1},
        {"wholeReal", 3.0},
        {"tiny", 5e-324},
        {"huge", -1.7976931348623157e308},
        {"infinite", HUGE_VAL},
        {"yes", true},
        {"no", false},
        {"zero", 0},
        {"data", binary},
        {"emptyData", fnd::Data{}},
        {"date", Date::fromTimeIntervalSince1970(1797062400)},  // 2026-12-12T08:00:00Z
        {"oldDate", Date::fromTimeIntervalSince1970(-2208988800.0)},
        {"escaped", "a < b && c > d \"quoted\" 'single' ]]> <![CDATA[x]]>"},
        {"control", std::string("tab\tnew\nline\rcr\r\n end")},
        {"unicode", "Grüße, 東京, emoji \xF0\x9F\x93\xB7"},
        {"empty", ""},
        {"spaces", "  leading and trailing  "},
        {"nested", Value::array({Value::array({}), Value::dictionary({}), Value::array({1, 2.5, "three"})})},
        {"key with <&> and ünïcode", "v"},
    });
    Value back = roundTrip(original);
    EXPECT_EQ(back, original);
    for (const char* key : {"int", "negative", "zero"})
        EXPECT_TRUE(back[key].isInteger()) << key;
    for (const char* key : {"real", "wholeReal", "tiny", "huge", "infinite"})
        EXPECT_TRUE(back[key].isReal()) << key;
    EXPECT_TRUE(back["yes"].isBool());
    EXPECT_TRUE(back["no"].isBool());
    EXPECT_EQ(back["real"].doubleValue(), 0.1);
    EXPECT_EQ(back["tiny"].doubleValue(), 5e-324);
    EXPECT_TRUE(back["data"].isData());
    EXPECT_TRUE(back["date"].isDate());
    EXPECT_EQ(back["negative"].integerValue(), INT64_MIN);

    Value nan = roundTrip(Value(std::nan("")));
    EXPECT_TRUE(nan.isReal());
    EXPECT_TRUE(std::isnan(nan.doubleValue()));
    EXPECT_EQ(roundTrip(Value("top-level string")), Value("top-level string"));
}

TEST(PropertyList, WritesThePlatformDocumentForm)
{
    auto text = PropertyList::stringWithPropertyList(Value::dictionary({
        {"CFBundleVersion", "1.0"},
        {"date", Date::fromTimeIntervalSince1970(1797062400.75)},
        {"flag", true},
        {"list", Value::array({})},
    }));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>CFBundleVersion</key>\n"
              "\t<string>1.0</string>\n"
              "\t<key>date</key>\n"
              "\t<date>2026-12-12T08:00:00Z</date>\n"
              "\t<key>flag</key>\n"
              "\t<true/>\n"
              "\t<key>list</key>\n"
              "\t<array/>\n"
              "</dict>\n"
              "</plist>\n");
}

TEST(PropertyList, DatesUseTheUtcFormWithWholeSeconds)
{
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1797062400, "2026-12-12T08:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {-62135596800.0, "0001-01-01T00:00:00Z"},
        {253402300799.0, "9999-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PropertyList::dateString(Date::fromTimeIntervalSince1970(c.seconds)), c.text);
        auto parsed = PropertyList::dateFromString(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->timeIntervalSince1970(), c.seconds) << c.text;
    }
    // Other writers store fractions; this one keeps whole seconds, the second
    // a point falls in (before 1970 too).
    EXPECT_EQ(PropertyList::dateFromString("2026-12-12T08:00:00.5Z")->timeIntervalSince1970(), 1797062400.5);
    EXPECT_EQ(PropertyList::dateString(Date::fromTimeIntervalSince1970(1797062400.5)), "2026-12-12T08:00:00Z");
    EXPECT_EQ(PropertyList::dateString(Date::fromTimeIntervalSince1970(-0.5)), "1969-12-31T23:59:59Z");
    for (const char* bad : {"2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z", "2026-12-12 08:00:00Z",
                            "2026-12-12T08:00:00", "2026-12-12T24:00:00Z", "2026-12-12T08:00:00Zjunk", ""})
        EXPECT_FALSE(PropertyList::dateFromString(bad)) << bad;
    EXPECT_FALSE(PropertyList::stringWithPropertyList(Value(Date::fromTimeIntervalSince1970(1e300))));
}

TEST(PropertyList, ReadsWhatOtherWritersProduce)
{
    // Comments, CDATA, references, attributes, CRLF line ends, a byte-order
    // mark, hex integers and empty forms.
    std::string text = "\xEF\xBB\xBF" +
        wrap("<!-- feed -->\r\n<dict>\r\n"
             "  <key>id</key> <integer> 0x1F </integer>\r\n"
             "  <key>text</key><string>line1\r\nline2 &#x41;&#66;&amp;<![CDATA[<b>]]></string>\r\n"
             "  <key>empty</key><string/>\r\n"
             "  <key>r</key><real>-1.5E3</real>\r\n"
             "  <key>t</key><true></true>\r\n"
             "  <key>d</key><data>\n\tAAEC\n\tAw==\n</data>\r\n"
             "  <key>big</key><integer>18446744073709551615</integer>\r\n"
             "</dict>");
    auto value = PropertyList::propertyListWithString(text);
    ASSERT_TRUE(value) << value.error().localizedDescription();
    EXPECT_EQ((*value)["id"], Value(31));
    EXPECT_EQ((*value)["text"].string(), "line1\nline2 AB&<b>");
    EXPECT_EQ((*value)["empty"], Value(""));
    EXPECT_EQ((*value)["r"], Value(-1500.0));
    EXPECT_TRUE((*value)["r"].isReal());
    EXPECT_EQ((*value)["t"], Value(true));
    EXPECT_EQ((*value)["d"].data(), (fnd::Data{0, 1, 2, 3}));
    EXPECT_EQ((*value)["big"].unsignedIntegerValue(), 18446744073709551615ull)
        << "unsigned 64-bit values keep their value";

    auto bare = PropertyList::propertyListWithString("<array><string>x</string></array>");
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, Value::array({"x"}));
}

TEST(PropertyList, MalformedOrHostileInputIsAnErrorNeverACrash)
{
    std::string good = *PropertyList::stringWithPropertyList(
        Value::dictionary({{"a", Value::array({1, "two", 3.5, true})}, {"b", fnd::Data{1, 2, 3}}}));
    // Every truncation of a good document is an error.
    ASSERT_EQ(good.back(), '\n');
    for (size_t length = 0; length + 1 < good.size(); ++length) {
        auto result = PropertyList::propertyListWithString(good.substr(0, length));
        ASSERT_FALSE(result) << "truncated at " << length;
        EXPECT_EQ(result.error().code, PropertyList::ReadCorruptError);
    }

    const char* bad[] = {
        "<dict><key>a</key></dict>",
        "<dict><string>a</string><string>b</string></dict>",
        "<dict><key>a</key><string>b</string>stray</dict>",
        "<array><string>a</array>",
        "<array><string>a</string></dict>",
        "<integer>12x</integer>",
        "<integer></integer>",
        "<integer>-9223372036854775809</integer>",
        "<integer>99999999999999999999</integer>",
        "<real>1,5</real>",
        "<real>0x1p3</real>",
        "<real></real>",
        "<date>yesterday</date>",
        "<data>@@@@</data>",
        "<string>a &bogus; b</string>",
        "<string>&#0;</string>",
        "<string>&#xD800;</string>",
        "<string>a <b>bold</b></string>",
        "<unknown/>",
        "<key>k</key>",
        "<plist version=\"1.0\"></plist>",
        "<plist/>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist><string>a</string></plist> trailing",
        "<string>bad utf8 \xC3\x28</string>",
        "<string>overlong \xC0\xAF</string>",
        "bplist00\x01\x02",
        "",
        "   ",
        "<!-- only a comment -->",
        "<string attr=unquoted>x</string>",
        "<string>unterminated",
        "<![CDATA[x]]>",
        "<true>yes</true>",
    };
    for (const char* text : bad) {
        auto result = PropertyList::propertyListWithString(text);
        EXPECT_FALSE(result) << text;
        if (!result) {
            EXPECT_EQ(result.error().domain, PropertyList::kErrorDomain);
            EXPECT_NE(result.error().localizedDescription().find("line"), std::string::npos);
        }
    }
}

TEST(PropertyList, NestingIsBoundedOnReadAndWrite)
{
    auto nested = [](size_t depth) {
        std::string text;
        for (size_t i = 0; i < depth; ++i)
            text += "<array>";
        for (size_t i = 0; i < depth; ++i)
            text += "</array>";
        return text;
    };
    EXPECT_TRUE(PropertyList::propertyListWithString(nested(PropertyList::kMaxDepth)));
    EXPECT_FALSE(PropertyList::propertyListWithString(nested(PropertyList::kMaxDepth + 1)));
    // A hostile document far deeper than any stack could recurse.
    std::string deep;
    for (int i = 0; i < 1000000; ++i)
        deep += "<dict><key>k</key>";
    EXPECT_FALSE(PropertyList::propertyListWithString(deep));

    Value value = Value::array({});
    for (size_t i = 0; i < PropertyList::kMaxDepth + 5; ++i)
        value = Value::array({value});
    EXPECT_FALSE(PropertyList::stringWithPropertyList(value));
    EXPECT_FALSE(PropertyList::isValidPropertyList(value));
}

TEST(PropertyList, ValuesWithoutAPropertyListFormAreRefusedWhole)
{
    const Value invalid[] = {
        Value(),
        Value::array({1, Value()}),
        Value::dictionary({{"a", Value::dictionary({{"b", Value()}})}}),
        Value(std::string("\xFF\xFE")),
        Value::dictionary({{std::string("\xC3"), 1}}),
        // Characters XML 1.0 cannot carry, in strings and in keys.
        Value(std::string("nul\0inside", 10)),
        Value(std::string("bell\x07")),
        Value(std::string("\x01\x1f")),
        Value(std::string("not a character \xEF\xBF\xBE")),
        Value(std::string("not a character \xEF\xBF\xBF")),
        Value::dictionary({{std::string("key\0", 4), 1}}),
        Value::array({Value::dictionary({{"escape \x1b", "v"}})}),
    };
    for (const Value& value : invalid) {
        auto result = PropertyList::dataWithPropertyList(value);
        ASSERT_FALSE(result) << value.description();
        EXPECT_EQ(result.error().code, PropertyList::WriteInvalidError);
        EXPECT_FALSE(PropertyList::isValidPropertyList(value));
    }

    // A refused value leaves the file that was there.
    std::string path = testing_support::makeTempFolder("plist") + "/news.plist";
    Value feed = Value::dictionary({{"id", 7}, {"title", "Neu"}});
    ASSERT_TRUE(PropertyList::writePropertyList(feed, path));
    EXPECT_FALSE(PropertyList::writePropertyList(Value::array({Value()}), path));
    EXPECT_FALSE(PropertyList::writePropertyList(Value::dictionary({{"title", std::string("a\0b", 3)}}), path));
    auto back = PropertyList::propertyListWithContentsOfFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, feed);

    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, "<dict><key>x</key>"));
    auto broken = PropertyList::propertyListWithContentsOfFile(path);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().localizedDescription().find(path), std::string::npos);
    EXPECT_FALSE(PropertyList::propertyListWithContentsOfFile(path + ".missing"));
}
