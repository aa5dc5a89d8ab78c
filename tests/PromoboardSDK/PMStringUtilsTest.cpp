#include "PromoboardSDK/service/PMStringUtils.h"
#include "PromoboardSDK/service/PMDataUtils.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKDeviceIntrospection.h"
#include "PromoboardSDK/service/PMSDKSharedUDID.h"

#include "PromoTestSupport.h"

#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"

#include "foundation/URL.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace {

using testing_support::ScopedEnvironment;

class PMStringUtilsTest : public testing::Test {
protected:
    void SetUp() override { promo_test::freshClientState(); }
    void TearDown() override
    {
        fnd::Date::setNowForTesting({});
        PMSDKConfig::sharedInstance().resetForTesting();
    }
};

TEST_F(PMStringUtilsTest, MD5Digests)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        // Up to the first zero byte, as the text has always been digested.
        {std::string("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(PMStringUtils::PMMD5Hash(text), digest) << text;
    EXPECT_EQ(fnd::Paths::lastPathComponent(PMSDKCache::pathForHash(PMSDKCache::hashForName("PMNotificationsFile"))),
              "bea1de0daeb0d233e2c2a6c217d17e55.afcache");
}

TEST_F(PMStringUtilsTest, TimeZoneInWholeHoursCutTowardZero)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<+0530>-5:30", "5"}, {"<-0330>3:30", "-3"}, {"UTC0", "0"}, {"<-10>10", "-10"}};
    for (const auto& [zone, hours] : cases) {
        ScopedEnvironment tz("TZ", std::string(zone));
        tzset();  // the C library reads TZ again only when asked
        EXPECT_EQ(PMStringUtils::getTimeZone(), hours) << zone;
    }
    tzset();
}

TEST_F(PMStringUtilsTest, PlaceholdersInTheirOrder)
{
    fnd::UserDefaults defaults(promo_test::applicationDefaultsPath("app"));
    const std::string identifier = PMSDKSharedUDID::value(defaults);
    PMSDKConfig::sharedInstance().setCustomKeyValuePairs(fnd::Value::dictionary({
        {"NAME", "Ann"},
        {"AGE", 41},  // no text: left alone
        // A host value that is itself a placeholder is not replaced again:
        // the host's pairs come last.
        {"ID", "[UDID]"},
    }));
    EXPECT_EQ(PMStringUtils::replaceSpecialKeysWithValues("no placeholders here", defaults), "no placeholders here");
    EXPECT_EQ(PMStringUtils::replaceSpecialKeysWithValues("u=[UDID]&o=[OUDID]&n=[NUDID]&a=[UID_ADVERTISING]", defaults),
              "u=" + identifier + "&o=" + identifier + "&n=" + identifier + "&a=" + identifier);
    EXPECT_EQ(PMStringUtils::replaceSpecialKeysWithValues("[HUDID]", defaults),
              PMStringUtils::PMMD5Hash(identifier + "\n"));
    EXPECT_EQ(PMStringUtils::replaceSpecialKeysWithValues("[NAME] is [AGE], [ID]", defaults), "Ann is [AGE], [UDID]");
    EXPECT_EQ(PMStringUtils::replaceSpecialKeysWithValues("v[APPV] [OSVERSION] [TZ]", defaults),
              "v" + PMSDKDeviceIntrospection::appVersion() + " " + PMSDKDeviceIntrospection::osVersion() + " " +
                  PMStringUtils::getTimeZone());
}

TEST_F(PMStringUtilsTest, LineBreakTags)
{
    EXPECT_EQ(PMStringUtils::removeLineBreaks("a<br>b<BR>c<br />d<BR />e<Br>f"), "a b c d e<Br>f");
    EXPECT_EQ(PMStringUtils::getTextUpToFirstLineBreak("<br><BR />first<br>second"), "first");
    EXPECT_EQ(PMStringUtils::getTextUpToFirstLineBreak("only"), "only");
    EXPECT_EQ(PMStringUtils::getTextUpToFirstLineBreak("<br><br />"), "");
}

TEST_F(PMStringUtilsTest, TextChecks)
{
    EXPECT_FALSE(PMStringUtils::isJSON("[]"));
    EXPECT_FALSE(PMStringUtils::isJSON(""));
    EXPECT_FALSE(PMStringUtils::isJSON("{"));
    EXPECT_TRUE(PMStringUtils::isJSON("{}"));
    EXPECT_TRUE(PMStringUtils::isJSON("{\"a\":1}"));

    const std::pair<std::string, bool> emails[] = {
        {"ann@example.com", true},   {"a.b+c%d@mail-1.example.info", true},
        {"ann@example.c", false},    {"ann@example.museum", false},
        {"ann@example.com ", false}, {" ann@example.com", false},
        {"annexample.com", false},   {"", false},
    };
    for (const auto& [text, valid] : emails)
        EXPECT_EQ(PMStringUtils::isValidEmail(text), valid) << text;
    // Far past any address's length: refused before the matcher, which
    // would recurse once per character.
    std::string huge(200000, 'a');
    huge.append("@example.com");
    EXPECT_FALSE(PMStringUtils::isValidEmail(huge));
}

TEST_F(PMStringUtilsTest, NowInWholeSeconds)
{
    fnd::Date::setNowForTesting([] { return fnd::Date::fromTimeIntervalSince1970(1765700000.75); });
    EXPECT_EQ(PMStringUtils::UTCTimeNow(), "1765700000");
    EXPECT_EQ(PMStringUtils::UTCTimeNowDouble(), 1765700000.0);
    EXPECT_EQ(PMStringUtils::UTCTimeNowDate(), fnd::Date::fromTimeIntervalSince1970(1765700000));
    EXPECT_EQ(PMStringUtils::UTCTimeNowMinus(2), "1765699880");
    EXPECT_EQ(PMStringUtils::getUTCFromDate(fnd::Date::fromTimeIntervalSince1970(1765700000)), "2025-12-14 08:13:20");
}

TEST_F(PMStringUtilsTest, CacheKeyText)
{
    const fnd::Value parameters = fnd::Value::dictionary({{"b key", "x y"}, {"a", 2}});
    EXPECT_EQ(PMStringUtils::getStringFromString("https://h/p q", parameters), "https://h/p_q_a_2_b_key_x_y");
    EXPECT_EQ(PMStringUtils::getStringFromString("https://h/", fnd::Value()), "https://h/");
}

TEST_F(PMStringUtilsTest, JSONTexts)
{
    // What the facade and the event recorder put into their form fields.
    EXPECT_EQ(PMStringUtils::getJSONstringFromDictionary({{"recos", fnd::Value("3")}}), "{\"recos\":\"3\"}");
    EXPECT_EQ(PMStringUtils::getJSONstringFromArray({fnd::Value::dictionary({{"e", "a&b=c"}}), fnd::Value(2)}),
              "[{\"e\":\"a&b=c\"},2]");
    EXPECT_EQ(PMStringUtils::getJSONstringFromObject(fnd::Value("x\ny")), "\"x\\ny\"");
    // What JSON cannot carry gives no text rather than a broken one.
    EXPECT_EQ(PMStringUtils::getJSONstringFromObject(fnd::Value(fnd::Date::now())), "");
    EXPECT_EQ(PMStringUtils::getJSONstringFromArray({fnd::Value(std::nan(""))}), "");
}

TEST_F(PMStringUtilsTest, Base64)
{
    EXPECT_EQ(PMDataUtils::base64Encoding(fnd::Data{'f', 'o', 'o', 'b'}), "Zm9vYg==");
    EXPECT_EQ(PMDataUtils::base64Encoding(fnd::Data{}), "");
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Zm9v", "foo"},
        {"Zm 9v\nYm\r\n\tFy", "foobar"},
        {"Zm9vYg==", "foob"},
        {"Z=m9=vYg", "foob"},
        {"Zm9vY", std::nullopt},
        {"Zm9v!", std::nullopt},
        {"", ""},
    };
    for (const auto& [text, bytes] : cases) {
        const std::optional<fnd::Data> decoded = PMDataUtils::dataWithBase64EncodedString(text);
        ASSERT_EQ(decoded.has_value(), bytes.has_value()) << text;
        if (bytes) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *bytes) << text;
        }
    }
}

TEST_F(PMStringUtilsTest, ReverseArray)
{
    EXPECT_EQ(PMArrayUtils::reverseArray({1, "b", 3.5}), (fnd::Value::Array{3.5, "b", 1}));
    EXPECT_TRUE(PMArrayUtils::reverseArray({}).empty());
}

TEST_F(PMStringUtilsTest, TheScramblerRoundTripsWithItsAlphabets)
{
    promo_test::freshClientState(
        promo_test::alphabetSettings(promo_test::testAlphabet(0), promo_test::testAlphabet(7)));
    const std::string handler = "myapp://open?id=42&name=Ann";
    const std::string scrambled = PMStringUtils::scrbl(handler, true, true, 1);
    EXPECT_EQ(scrambled.front(), '1');
    EXPECT_NE(scrambled.substr(1), PMDataUtils::base64Encoding(fnd::Data(handler.begin(), handler.end())));
    EXPECT_EQ(PMStringUtils::scrbl(scrambled, false, true, 1), handler);
    EXPECT_EQ(PMStringUtils::scrbl(PMStringUtils::scrbl("abc", true, false, 3), false, false, 3), "abc");

    // Characters outside the alphabet (the blank, '"', '\', bytes above
    // 127) come out as blanks either way.
    EXPECT_EQ(PMStringUtils::scrbl("1a\"b\\c\xC3\xA9", false, false, 1),
              PMStringUtils::scrbl("1a b c  ", false, false, 1));
    EXPECT_EQ(PMStringUtils::scrbl("1\"\\ ", false, false, 1), "   ");
    EXPECT_EQ(PMStringUtils::scrbl("a\"", true, false, 1).substr(2), " ");
    // Not Base64: nothing to unscramble, rather than garbage.
    EXPECT_EQ(PMStringUtils::scrbl("1Zm9v!", false, true, 1), "");
}

TEST_F(PMStringUtilsTest, WithoutUsableAlphabetsEverythingUnscramblesToBlanksAndIsLoggedOnce)
{
    const std::string valid = promo_test::testAlphabet(0);
    const std::pair<std::string, std::string> cases[] = {
        {"", "promotion_scrambler_alphabet_1 is not set"},
        {promo_test::alphabetSettings(valid, valid.substr(1)), "91 characters"},
        {promo_test::alphabetSettings(valid, valid.substr(1) + valid[1]), "twice"},
        {promo_test::alphabetSettings(valid, valid.substr(1) + "\""), "not hold the same characters"},
        {promo_test::alphabetSettings(valid, valid) + "promotion_scrambler_alphabet_2 = %zz\n", "not percent-encoded"},
    };
    for (const auto& [settings, reason] : cases) {
        promo_test::freshClientState(settings);
        testing_support::LogCapture log;
        EXPECT_EQ(PMStringUtils::scrbl("1abc", false, false, 1), "   ") << reason;
        EXPECT_EQ(PMStringUtils::scrbl(PMStringUtils::scrbl("abc", true, true, 1), false, true, 1), "   ") << reason;
        EXPECT_EQ(log.count("scrambler alphabets"), 1u) << log.text();
        EXPECT_TRUE(log.contains(reason)) << log.text();
    }
}

}  // namespace
