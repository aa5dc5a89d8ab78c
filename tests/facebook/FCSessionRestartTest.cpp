#include "FCSessionTestSupport.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace session_test;

class FCSessionRestartTest : public SessionTest {
protected:
    // What a killed and restarted process starts from: the defaults file.
    static void restart()
    {
        fnd::UserDefaults::resetStandardForTesting();
        FCSessionTokenCachingStrategy::resetDefaultInstanceForTesting();
        FCSession::resetForTesting();
        FCSession::setDefaultAppID(kAppID);
    }
};

TEST_F(FCSessionRestartTest, EachLaunchSeesWhatTheLastOneLeftAndNoTokenIsLogged)
{
    enableEveryLoggingBehaviorButAccessTokens();
    testing_support::LogCapture log;
    const std::string extended = "EAABextendedToken77";
    const fnd::Date expiry = kNow.addingTimeInterval(60 * kDay);

    seedCache();
    {
        auto a = FCSession::initWithPermissions({"a"});
        FCSession::setActiveSession(a);
        a->openWithCompletionHandler(nullptr);
        ASSERT_TRUE(a->shouldExtendAccessToken());
        advance(60);
        a->refreshAccessToken(extended, expiry);
        fnd::log(a->description());
        a->close();
    }

    restart();
    advance(3600);
    {
        auto b = FCSession::activeSession();
        EXPECT_EQ(b->state(), FCSessionStateCreatedTokenLoaded);
        EXPECT_EQ(b->accessToken(), extended);
        EXPECT_EQ(b->expirationDate(), expiry);
        EXPECT_EQ(b->refreshDate(), kNow.addingTimeInterval(60));
        EXPECT_TRUE(b->isFacebookLoginToken());
        EXPECT_EQ(b->loginType(), FCSessionLoginTypeFacebookApplication);
        EXPECT_EQ(b->permissions(), (FCSession::Permissions{"a", "b", "c"}));
        b->openWithCompletionHandler(nullptr);
        EXPECT_FALSE(b->shouldExtendAccessToken());
        b->closeAndClearTokenInformation();
    }

    restart();
    EXPECT_EQ(FCSession::activeSession()->state(), FCSessionStateCreated);
    EXPECT_EQ(FCSession::activeSession()->accessToken(), "");

    EXPECT_GT(log.count("FCSDKLog: FCSession transition from"), 0u);
    EXPECT_EQ(log.count(kToken), 0u) << log.text();
    EXPECT_EQ(log.count(extended), 0u) << log.text();
}

}  // namespace
