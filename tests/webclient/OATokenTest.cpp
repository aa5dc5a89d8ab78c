#include "webclient/OCConsumer.h"
#include "webclient/OCToken.h"

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace oa_token_test {

fnd::Date secondsAgo(double seconds) { return fnd::Date::now().addingTimeInterval(-seconds); }

OCToken fullToken()
{
    OCToken token("abc", "xyz", "handle", 3600, {{"a", "1"}, {"b", "2"}},
                  fnd::Date::fromTimeIntervalSince1970(std::floor(fnd::Date::now().timeIntervalSince1970())), true);
    token.setVerifier("ver");
    return token;
}

void expectSameStoredFields(const OCToken& restored, const OCToken& original)
{
    EXPECT_EQ(restored.key(), original.key());
    EXPECT_EQ(restored.secret(), original.secret());
    EXPECT_EQ(restored.session(), original.session());
    EXPECT_EQ(restored.duration(), original.duration());
    EXPECT_EQ(restored.attributes(), original.attributes());
    ASSERT_TRUE(restored.created());
    EXPECT_NEAR(restored.created()->timeIntervalSince1970(), original.created()->timeIntervalSince1970(), 1e-3);
    EXPECT_EQ(restored.renewable(), original.renewable());
}

TEST(OAToken, RepliesAndTextsParseAsTheServiceMeansThem)
{
    const OCToken three = OCToken::initWithHTTPResponseBody("oauth_token=abc&oauth_token_secret=xyz&"
                                                            "oauth_callback_confirmed=true");
    EXPECT_EQ(three.key(), "abc");
    EXPECT_EQ(three.secret(), "xyz");
    EXPECT_EQ(three.session(), "");
    EXPECT_EQ(three.duration(), std::nullopt);
    EXPECT_FALSE(three.renewable());
    EXPECT_TRUE(three.isValid());

    struct ValidityCase {
        std::string body;
        bool valid;
    };
    for (const ValidityCase& c : {ValidityCase{"", false}, ValidityCase{"a=1&b=2", false},
                                  ValidityCase{"oauth_token=&oauth_token_secret=s", false},
                                  ValidityCase{"oauth_token=k&oauth_token_secret", false},
                                  ValidityCase{"oauth_token&oauth_token_secret=s&&=", false}}) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(OCToken::initWithHTTPResponseBody(c.body).isValid(), c.valid);
    }

    for (const auto& [text, renewable] : std::vector<std::pair<std::string, bool>>{
             {"TRUE", true}, {"t", true}, {"true", true}, {"yes", false}, {"", false}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(OCToken::initWithHTTPResponseBody("oauth_token_renewable=" + text).renewable(), renewable);
    }

    for (const auto& [text, seconds] :
         std::vector<std::pair<std::string, std::optional<int64_t>>>{{"3600", 3600},
                                                                     {"2h", 7200},
                                                                     {"1W", 604800},
                                                                     {"1y", 31536000},
                                                                     {"1m", 2592000},
                                                                     {"10s", 10},
                                                                     {"10x", 10},
                                                                     {"", std::nullopt}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(OCToken::durationWithString(text), seconds);
        const OCToken parsed = OCToken::initWithHTTPResponseBody("oauth_token_duration=" + text);
        EXPECT_EQ(parsed.duration(), seconds);
        EXPECT_EQ(parsed.created().has_value(), seconds.has_value());
    }

    // Attributes arrive escaped; pieces without ":" mean nothing.
    const OCToken attributed =
        OCToken::initWithHTTPResponseBody("oauth_token_attributes=a%3A1%3Bnocolon%3Bb%3Ax%20y%3B%3B");
    EXPECT_EQ(attributed.attributes(), (OCToken::Attributes{{"a", "1"}, {"b", "x y"}}));
    EXPECT_EQ(attributed.attributeString(), "a:1;b:x y");
    EXPECT_EQ(attributed.attribute("b"), "x y");
    EXPECT_EQ(attributed.attribute("c"), std::nullopt);
    EXPECT_FALSE(OCToken().hasAttributes());
    EXPECT_EQ(OCToken().attributeString(), "");

    EXPECT_EQ(OCToken::settingsKey("key", "P", "Q"), "OAUTH_P_Q_KEY");
}

TEST(OAToken, ProtocolParametersFollowKeyVerifierAndRenewal)
{
    OCToken token("abc", "xyz", "handle", 60, {{"a", "1"}}, std::nullopt, true);
    token.setVerifier("ver");
    EXPECT_EQ(token.parameters(),
              (std::map<std::string, std::string>{{"oauth_token", "abc"}, {"oauth_verifier", "ver"}}));
    token.setForRenewal(true);
    EXPECT_EQ(token.parameters(),
              (std::map<std::string, std::string>{
                  {"oauth_token", "abc"}, {"oauth_verifier", "ver"}, {"oauth_session_handle", "handle"}}));

    // Without a key: what the consumer asks the new token to be.
    OCToken wanted;
    wanted.setDurationWithString("1h");
    wanted.setAttribute("scope", "photos");
    EXPECT_EQ(wanted.parameters(),
              (std::map<std::string, std::string>{{"oauth_token_duration", "3600"},
                                                  {"oauth_token_attributes", "scope:photos"}}));
    EXPECT_TRUE(OCToken().parameters().empty());
}

TEST(OAToken, ExpiresAfterItsDurationAndRenewsUntilTwiceIt)
{
    struct Case {
        double age;
        bool expired, renewable;
    };
    for (const Case& c : {Case{0, false, true}, Case{3601, true, true}, Case{7201, true, false}}) {
        SCOPED_TRACE(c.age);
        const OCToken token("k", "s", "handle", 3600, {}, secondsAgo(c.age), true);
        EXPECT_EQ(token.hasExpired(), c.expired);
        EXPECT_EQ(token.isRenewable(), c.renewable);
    }
    EXPECT_FALSE(OCToken("k", "s", "", 3600, {}, secondsAgo(0), true).isRenewable());         // no session
    EXPECT_FALSE(OCToken("k", "s", "handle", 3600, {}, secondsAgo(0), false).isRenewable());  // not renewable
    EXPECT_FALSE(OCToken("k", "s").hasExpired());                                             // never created
}

TEST(OAToken, EqualityAndDescriptionKeepTheSecretOut)
{
    const fnd::Date when = fnd::Date::fromTimeIntervalSince1970(1000);
    EXPECT_EQ(OCToken("k", "s"), OCToken("k", "s"));
    EXPECT_EQ(OCToken("k", "s", "", 1, {}, when, false), OCToken("k", "s", "x", 2, {}, when, true));
    EXPECT_FALSE(OCToken("k", "s").isEqualToToken(OCToken("k", "s", "", 1, {}, when, false)));
    EXPECT_FALSE(OCToken("k", "s").isEqualToToken(OCToken("k", "t")));
    EXPECT_EQ(OCToken("k", "sesame").description(), "Key \"k\" Secret:\"***\"");

    EXPECT_EQ(OCConsumer("k", "s"), OCConsumer("k", "s"));
    EXPECT_FALSE(OCConsumer("k", "s").isEqualToConsumer(OCConsumer("k", "t")));
}

TEST(OAToken, ArchiveAndUserDefaultsKeepEveryStoredField)
{
    const OCToken original = fullToken();
    auto data = fnd::KeyedArchiver::archivedDataWithRootObject(original);
    ASSERT_TRUE(data.ok()) << data.error().localizedDescription();
    auto archived = fnd::KeyedUnarchiver::unarchiveObjectOfClassWithData<OCToken>(*data);
    ASSERT_TRUE(archived.ok()) << archived.error().localizedDescription();
    expectSameStoredFields(**archived, original);
    EXPECT_EQ((*archived)->verifier(), "ver");

    EXPECT_EQ(original.storeInUserDefaultsWithServiceProviderName("https://svc.test/", "access:"), 0);
    // Written at once: a process that starts now reads the same token.
    fnd::UserDefaults::resetStandardForTesting();
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("OAUTH_https://svc.test/_access:_RENEWABLE"), "t");
    auto stored = OCToken::initWithUserDefaultsUsingServiceProviderName("https://svc.test/", "access:");
    ASSERT_TRUE(stored);
    expectSameStoredFields(*stored, original);
    EXPECT_EQ(stored->verifier(), "");  // not stored

    OCToken plain("k2", "s2");
    plain.storeInUserDefaultsWithServiceProviderName("P", "Q");
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("OAUTH_P_Q_RENEWABLE"), "f");
    EXPECT_FALSE(OCToken::initWithUserDefaultsUsingServiceProviderName("P", "Q")->renewable());

    OCToken::removeFromUserDefaultsWithServiceProviderName("https://svc.test/", "access:");
    EXPECT_EQ(OCToken::initWithUserDefaultsUsingServiceProviderName("https://svc.test/", "access:"), nullptr);
    EXPECT_TRUE(OCToken::loadSetting("renewable", "https://svc.test/", "access:").isNull());
}

}  // namespace oa_token_test
