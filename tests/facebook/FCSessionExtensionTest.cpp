#include "FCSessionTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace session_test;

class FCSessionExtensionTest : public SessionTest {
protected:
    // An open session whose cached token was refreshed `refreshedAgo` seconds
    // ago (none: no refresh date), with or without the Facebook-login flag.
    std::shared_ptr<FCSession> openWith(std::optional<double> refreshedAgo, bool facebookLogin,
                                        const HandlerLog& handler = {})
    {
        fnd::Value::Dictionary information = cachedToken(
            {"a"}, kNow.addingTimeInterval(60 * kDay),
            refreshedAgo ? std::optional<fnd::Date>(kNow.addingTimeInterval(-*refreshedAgo)) : std::nullopt);
        if (!facebookLogin)
            information.erase(std::string(FCTokenInformationIsFacebookLoginKey));
        seedCache(information);
        auto session = FCSession::initWithPermissions({"a"});
        session->openWithCompletionHandler(handler.handler());
        return session;
    }
};

TEST_F(FCSessionExtensionTest, ATokenIsDueOnceADayAndAskedAtMostOnceAnHour)
{
    auto session = openWith(2 * kDay, true);
    EXPECT_TRUE(session->shouldExtendAccessToken());
    EXPECT_EQ(session->attemptedRefreshDate(), kNow);
    advance(3600);
    EXPECT_FALSE(session->shouldExtendAccessToken());
    EXPECT_EQ(session->attemptedRefreshDate(), kNow);
    advance(1);
    EXPECT_TRUE(session->shouldExtendAccessToken());
}

TEST_F(FCSessionExtensionTest, ATokenThatIsNotDue)
{
    struct Case {
        const char* name;
        std::optional<double> refreshedAgo;
        bool facebookLogin;
    };
    for (const Case& c : std::vector<Case>{{"refreshed 23 hours ago", 23 * 3600.0, true},
                                           {"refreshed exactly a day ago", kDay, true},
                                           {"not from a Facebook login", 2 * kDay, false},
                                           {"no refresh date", std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        auto session = openWith(c.refreshedAgo, c.facebookLogin);
        EXPECT_FALSE(session->shouldExtendAccessToken());
        EXPECT_EQ(session->attemptedRefreshDate(), fnd::Date::distantPast());
    }
    // Not open yet.
    seedCache(cachedToken({"a"}));
    EXPECT_FALSE(FCSession::initWithPermissions({"a"})->shouldExtendAccessToken());
}

TEST_F(FCSessionExtensionTest, AnExtendedTokenIsTakenCachedAndReported)
{
    HandlerLog handler;
    auto session = openWith(2 * kDay, true, handler);
    advance(5);
    const fnd::Date expiry = kNow.addingTimeInterval(60 * kDay);
    session->refreshAccessToken("EXTENDED", expiry);
    EXPECT_EQ(session->state(), FCSessionStateOpenTokenExtended);
    EXPECT_EQ(session->accessToken(), "EXTENDED");
    EXPECT_EQ(session->expirationDate(), expiry);
    EXPECT_EQ(session->refreshDate(), kNow.addingTimeInterval(5));
    EXPECT_EQ(cached()[FCTokenInformationTokenKey], fnd::Value("EXTENDED"));
    EXPECT_EQ(cached()[FCTokenInformationRefreshDateKey], fnd::Value(kNow.addingTimeInterval(5)));
    EXPECT_EQ(handler.states(), (std::vector<FCSessionState>{FCSessionStateOpen, FCSessionStateOpenTokenExtended}));

    // No token given: the current one stays, with the new expiry.
    session->refreshAccessToken("", expiry.addingTimeInterval(kDay));
    EXPECT_EQ(session->accessToken(), "EXTENDED");
    EXPECT_EQ(session->expirationDate(), expiry.addingTimeInterval(kDay));
    EXPECT_EQ(cached()[FCTokenInformationExpirationDateKey], fnd::Value(expiry.addingTimeInterval(kDay)));
    EXPECT_EQ(handler.calls->size(), 3u);
    // Freshly refreshed: not due.
    EXPECT_FALSE(session->shouldExtendAccessToken());
}

}  // namespace
