#include "FCSessionTestSupport.h"

#include "support/SettingsFile.h"

#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace session_test;

class FCSessionCreationTest : public SessionTest {};

TEST_F(FCSessionCreationTest, ACoveringUnexpiredCachedTokenIsLoadedWithWhatBelongsToIt)
{
    for (int loginType : {FCSessionLoginTypeSystemAccount, FCSessionLoginTypeBrowser}) {
        SCOPED_TRACE(loginType);
        const fnd::Value::Dictionary seeded =
            cachedToken({"a", "b", "c"}, kNow.addingTimeInterval(kDay), kNow.addingTimeInterval(-3 * kDay), loginType);
        seedCache(seeded);
        auto session = FCSession::initWithPermissions({"c", "a"});
        EXPECT_EQ(session->state(), FCSessionStateCreatedTokenLoaded);
        EXPECT_EQ(session->accessToken(), kToken);
        EXPECT_EQ(session->expirationDate(), kNow.addingTimeInterval(kDay));
        EXPECT_EQ(session->permissions(), (FCSession::Permissions{"a", "b", "c"}));
        EXPECT_EQ(session->refreshDate(), kNow.addingTimeInterval(-3 * kDay));
        EXPECT_TRUE(session->isFacebookLoginToken());
        EXPECT_EQ(session->loginType(), loginType);
        EXPECT_EQ(session->isOSIntegratedFacebookLoginToken(), loginType == FCSessionLoginTypeSystemAccount);
        EXPECT_EQ(session->appID(), kAppID);
        EXPECT_EQ(session->attemptedRefreshDate(), fnd::Date::distantPast());
        EXPECT_EQ(session->affinitizedThread(), fnd::Thread::current());
        // Loading does not write the cache back.
        EXPECT_EQ(cached(), fnd::Value(seeded));
    }
}

TEST_F(FCSessionCreationTest, AnUnusableCachedTokenIsClearedAndAnInvalidOneLeftAlone)
{
    struct Case {
        const char* name;
        fnd::Value::Dictionary seeded;
        FCSession::Permissions asked;
        bool cleared;
    };
    fnd::Value::Dictionary emptyToken = cachedToken();
    emptyToken[std::string(FCTokenInformationTokenKey)] = "";
    const std::vector<Case> cases{
        {"permissions not covered", cachedToken(), {"a", "d"}, true},
        {"expired", cachedToken({"a"}, kNow.addingTimeInterval(-1)), {"a"}, true},
        {"expiring now", cachedToken({"a"}, kNow), {"a"}, true},
        {"empty token", emptyToken, {"a"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seedCache(c.seeded);
        auto session = FCSession::initWithPermissions(c.asked);
        EXPECT_EQ(session->state(), FCSessionStateCreated);
        EXPECT_EQ(session->accessToken(), "");
        EXPECT_EQ(session->permissions(), c.asked);
        EXPECT_EQ(cached().isNull(), c.cleared);
    }
}

TEST_F(FCSessionCreationTest, WronglyTypedCachedInformationCountsAsAbsent)
{
    struct Case {
        const char* name;
        const char* key;  // null: the whole entry is replaced by `value`
        fnd::Value value;
        FCSession::Permissions asked;
        FCSessionState state;
        bool cleared;
    };
    const std::vector<Case> cases{
        {"permissions a string",
         FCTokenInformationPermissionsKey.data(),
         "a,b,c",
         {},
         FCSessionStateCreatedTokenLoaded,
         false},
        {"permissions a string, some asked",
         FCTokenInformationPermissionsKey.data(),
         "a,b,c",
         {"a"},
         FCSessionStateCreated,
         true},
        {"permissions with a number",
         FCTokenInformationPermissionsKey.data(),
         fnd::Value::array({"a", 7}),
         {},
         FCSessionStateCreatedTokenLoaded,
         false},
        {"refresh date a string",
         FCTokenInformationRefreshDateKey.data(),
         "yesterday",
         {},
         FCSessionStateCreatedTokenLoaded,
         false},
        {"flag a string",
         FCTokenInformationIsFacebookLoginKey.data(),
         "YES",
         {},
         FCSessionStateCreatedTokenLoaded,
         false},
        {"flag an integer",
         FCTokenInformationIsFacebookLoginKey.data(),
         1,
         {},
         FCSessionStateCreatedTokenLoaded,
         false},
        {"login type 9", FCTokenInformationLoginTypeLoginKey.data(), 9, {}, FCSessionStateCreatedTokenLoaded, false},
        {"login type -1", FCTokenInformationLoginTypeLoginKey.data(), -1, {}, FCSessionStateCreatedTokenLoaded, false},
        {"login type a string",
         FCTokenInformationLoginTypeLoginKey.data(),
         "1",
         {},
         FCSessionStateCreatedTokenLoaded,
         false},
        {"token a number", FCTokenInformationTokenKey.data(), 42, {}, FCSessionStateCreated, false},
        {"expiry a string", FCTokenInformationExpirationDateKey.data(), "2031-01-01", {}, FCSessionStateCreated, false},
        {"entry a string", nullptr, "garbage", {}, FCSessionStateCreated, false},
        {"entry an array", nullptr, fnd::Value::array({kToken}), {}, FCSessionStateCreated, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Value damaged(cachedToken());
        if (c.key)
            damaged.set(c.key, c.value);
        else
            damaged = c.value;
        ASSERT_TRUE(fnd::UserDefaults::standard().setObject(damaged, FCSessionTokenCachingStrategy::kDefaultKeyName));

        auto session = FCSession::initWithPermissions(c.asked);
        EXPECT_EQ(session->state(), c.state);
        EXPECT_EQ(cached().isNull(), c.cleared);
        if (c.state != FCSessionStateCreatedTokenLoaded)
            continue;
        // What was damaged is taken as absent; the rest as cached.
        const std::string key = c.key;
        const FCSession::Permissions cachedPermissions{"a", "b", "c"};
        EXPECT_EQ(session->permissions(), key == FCTokenInformationPermissionsKey ? c.asked : cachedPermissions);
        EXPECT_EQ(session->refreshDate().has_value(), key != FCTokenInformationRefreshDateKey);
        EXPECT_EQ(session->isFacebookLoginToken(), key != FCTokenInformationIsFacebookLoginKey);
        EXPECT_EQ(session->loginType(),
                  key == FCTokenInformationLoginTypeLoginKey ? FCSessionLoginTypeNone
                                                             : FCSessionLoginTypeFacebookApplication);
    }
}

class FCSessionAppIDTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        FCSession::resetForTesting();
    }
    void TearDown() override
    {
        testing_support::writeSettingsFile("");
        SessionTest::TearDown();
    }
};

TEST_F(FCSessionAppIDTest, WithNoIdentifierAnywhereCreatingRaisesNamingTheSettingAndItsFile)
{
    for (const char* settings : {"", "facebook_app_id = 12345\n"}) {  // unset, malformed
        SCOPED_TRACE(settings);
        testing_support::writeSettingsFile(settings);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                attempt == 0 ? FCSession::init() : FCSession::initWithAppID("", {"a"}, std::nullopt, nullptr);
                FAIL() << "no raise";
            } catch (const FCInvalidOperationException& raised) {
                EXPECT_EQ(raised.reason(),
                          "FCSession: No AppID provided; either pass an AppID to init, or set facebook_app_id (the "
                          "application's 12-digit identifier) in the settings file " +
                              fnd::Settings::filePath());
            }
        }
    }
    EXPECT_EQ(FCSession::initWithAppID("555", {}, std::nullopt, nullptr)->appID(), "555");
}

TEST_F(FCSessionAppIDTest, TheSettingsIdentifierIsReadEachTimeAndOneSetWins)
{
    testing_support::writeSettingsFile("facebook_app_id = 987654321098\n");
    EXPECT_EQ(FCSession::defaultAppID(), "987654321098");
    EXPECT_EQ(FCSession::init()->appID(), "987654321098");
    testing_support::writeSettingsFile("facebook_app_id = 123456789012\n");
    EXPECT_EQ(FCSession::init()->appID(), "123456789012") << "a changed setting counts at once";

    FCSession::setDefaultAppID("111");
    EXPECT_EQ(FCSession::init()->appID(), "111");
}

}  // namespace
