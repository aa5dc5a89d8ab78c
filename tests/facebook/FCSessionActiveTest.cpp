#include "FCSessionTestSupport.h"
#include "FCSignInTestSupport.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace session_test;

class FCSessionActiveTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        for (std::string_view name :
             {FCSessionDidSetActiveSessionNotification, FCSessionDidUnsetActiveSessionNotification,
              FCSessionDidBecomeOpenActiveSessionNotification, FCSessionDidBecomeClosedActiveSessionNotification})
            observations_.push_back(fnd::NotificationCenter::defaultCenter().observe(
                name, nullptr, [this](const fnd::Notification& n) { posted_.emplace_back(n.name(), n.object()); }));
    }
    using Posted = std::vector<std::pair<std::string, const void*>>;
    static std::pair<std::string, const void*> post(std::string_view name, const std::shared_ptr<FCSession>& session)
    {
        return {std::string(name), session.get()};
    }

    Posted posted_;
    std::vector<fnd::ObservationToken> observations_;
};

TEST_F(FCSessionActiveTest, ReplacingTheActiveSessionClosesTheOldOneThenAnnouncesTheChange)
{
    auto first = openSession();
    FCSession::setActiveSession(first);
    EXPECT_EQ(posted_,
              (Posted{post(FCSessionDidSetActiveSessionNotification, first),
                      post(FCSessionDidBecomeOpenActiveSessionNotification, first)}));

    posted_.clear();
    FCSession::setActiveSession(first);
    EXPECT_TRUE(posted_.empty());

    auto second = openSession();
    FCSession::setActiveSession(second);
    EXPECT_EQ(first->state(), FCSessionStateClosed);
    EXPECT_EQ(posted_,
              (Posted{post(FCSessionDidBecomeClosedActiveSessionNotification, first),
                      post(FCSessionDidUnsetActiveSessionNotification, first),
                      post(FCSessionDidSetActiveSessionNotification, second),
                      post(FCSessionDidBecomeOpenActiveSessionNotification, second)}));
    EXPECT_EQ(FCSession::activeSession(), second);

    // A session that is not open is closed without an announcement of its closing.
    posted_.clear();
    auto created = FCSession::init();
    FCSession::setActiveSession(created);
    auto third = FCSession::init();
    FCSession::setActiveSession(third);
    EXPECT_EQ(posted_,
              (Posted{post(FCSessionDidBecomeClosedActiveSessionNotification, second),
                      post(FCSessionDidUnsetActiveSessionNotification, second),
                      post(FCSessionDidSetActiveSessionNotification, created),
                      post(FCSessionDidUnsetActiveSessionNotification, created),
                      post(FCSessionDidSetActiveSessionNotification, third)}));

    posted_.clear();
    FCSession::setActiveSession(nullptr);
    EXPECT_EQ(posted_, (Posted{post(FCSessionDidUnsetActiveSessionNotification, third)}));
}

TEST_F(FCSessionActiveTest, TheActiveSessionIsMadeWhenAskedAndGivenOnlyWhenOpen)
{
    EXPECT_FALSE(FCSession::activeSessionIfOpen());
    EXPECT_TRUE(posted_.empty());
    auto made = FCSession::activeSession();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->state(), FCSessionStateCreated);
    EXPECT_EQ(made->appID(), kAppID);
    EXPECT_EQ(FCSession::activeSession(), made);
    EXPECT_EQ(posted_, (Posted{post(FCSessionDidSetActiveSessionNotification, made)}));
    EXPECT_FALSE(FCSession::activeSessionIfOpen());

    seedCache();
    auto loaded = FCSession::initWithPermissions({"a"});
    FCSession::setActiveSession(loaded);
    EXPECT_FALSE(FCSession::activeSessionIfOpen());
    loaded->openWithCompletionHandler(nullptr);
    EXPECT_EQ(FCSession::activeSessionIfOpen(), loaded);
}

TEST_F(FCSessionActiveTest, OpeningAnActiveSessionWithoutTheLoginInterfaceNeedsACachedToken)
{
    auto old = FCSession::activeSession();
    EXPECT_FALSE(FCSession::openActiveSessionWithAllowLoginUI(false));
    EXPECT_EQ(FCSession::activeSession(), old);
    EXPECT_EQ(old->state(), FCSessionStateCreated);

    seedCache(cachedToken({"user_photos"}));
    HandlerLog handler;
    EXPECT_TRUE(FCSession::openActiveSessionWithReadPermissions({"user_photos"}, false, handler.handler()));
    auto opened = FCSession::activeSession();
    EXPECT_NE(opened, old);
    EXPECT_EQ(opened->state(), FCSessionStateOpen);
    EXPECT_EQ(handler.states(), (std::vector<FCSessionState>{FCSessionStateOpen}));

    // With the login interface a session without a cached token becomes
    // active and starts its login (in the browser, which then waits).
    signin_test::FakeBrowser browser;
    FCSessionTokenCachingStrategy().clearToken();
    EXPECT_FALSE(FCSession::openActiveSessionWithPublishPermissions({"publish_stream"}, FCSessionDefaultAudienceFriends,
                                                                    true, nullptr));
    auto publishing = FCSession::activeSession();
    EXPECT_EQ(opened->state(), FCSessionStateClosed);
    EXPECT_EQ(publishing->state(), FCSessionStateCreatedOpening);
    EXPECT_EQ(publishing->defaultDefaultAudience(), FCSessionDefaultAudienceFriends);
    EXPECT_EQ(publishing->permissions(), (FCSession::Permissions{"publish_stream"}));

    // The request is checked before anything changes.
    EXPECT_THROW(FCSession::openActiveSessionWithReadPermissions({"publish_stream"}, true, nullptr),
                 FCInvalidOperationException);
    EXPECT_EQ(FCSession::activeSession(), publishing);
    // Without the system account the same list passes.
    EXPECT_FALSE(FCSession::openActiveSessionWithPermissions({"publish_stream"}, true, nullptr));
    EXPECT_NE(FCSession::activeSession(), publishing);
}

}  // namespace
