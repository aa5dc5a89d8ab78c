#include "FCSessionTestSupport.h"

#include "facebook/cache/FCDataDiskCache.h"
#include "facebook/core/FCMisuse.h"

#include "support/LogCapture.h"

#include "foundation/Thread.h"
#include "foundation/URL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace session_test;

class FCSessionOpenCloseTest : public SessionTest {
protected:
    // Waits until the reply cache has carried out what was asked of it.
    static void drainReplyCache()
    {
        const auto cache = FCDataDiskCache::sharedCache();
        if (cache->cacheIndex())
            cache->cacheIndex()->databaseQueue()->sync([] {});
        cache->fileQueue()->sync([] {});
    }
};

TEST_F(FCSessionOpenCloseTest, ALoadedSessionOpensAtOnce)
{
    HandlerLog handler;
    auto session = openSession(handler);
    ASSERT_EQ(handler.calls->size(), 1u);
    EXPECT_EQ(handler.calls->front().state, FCSessionStateOpen);
    EXPECT_FALSE(handler.calls->front().error);
    EXPECT_EQ(session->accessToken(), kToken);
    // Its loaded login type stays; opening from the cache names none.
    EXPECT_EQ(session->loginType(), FCSessionLoginTypeFacebookApplication);
}

TEST_F(FCSessionOpenCloseTest, OpeningTwiceOrAfterClosingRaises)
{
    auto opening = FCSession::init();
    opening->openWithCompletionHandler(nullptr);
    EXPECT_EQ(opening->state(), FCSessionStateCreatedOpening);
    auto open = openSession();
    auto closed = openSession();
    closed->close();
    for (const auto& session : {opening, open, closed}) {
        SCOPED_TRACE(FCSession::sessionStateDescription(session->state()));
        const FCSessionState before = session->state();
        try {
            session->openWithBehavior(FCSessionLoginBehaviorForcingWebView, nullptr);
            FAIL() << "no raise";
        } catch (const FCInvalidOperationException& raised) {
            EXPECT_EQ(raised.reason(), "FCSession: an attempt was made to open an already opened or closed session");
        }
        EXPECT_EQ(session->state(), before);
    }
}

TEST_F(FCSessionOpenCloseTest, ClosingEndsEachStateItsOwnWay)
{
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorSessionStateTransitions)});
    testing_support::LogCapture log;

    HandlerLog opening;
    auto login = FCSession::init();
    login->openWithCompletionHandler(opening.handler());
    login->close();
    EXPECT_EQ(opening.states(), (std::vector<FCSessionState>{FCSessionStateClosedLoginFailed}));
    EXPECT_FALSE(opening.calls->back().error);
    EXPECT_FALSE(login->loginHandler());

    for (bool extended : {false, true}) {
        HandlerLog handler;
        auto session = openSession(handler);
        if (extended)
            session->refreshAccessToken("", kNow.addingTimeInterval(kDay));
        session->close();
        EXPECT_EQ(session->state(), FCSessionStateClosed);
        EXPECT_EQ(handler.calls->back().state, FCSessionStateClosed);
        EXPECT_EQ(session->accessToken(), "");
        // The handler is dropped: later attempts call nothing.
        const size_t calls = handler.calls->size();
        session->close();
        EXPECT_EQ(handler.calls->size(), calls);
    }

    log.clear();
    FCSessionTokenCachingStrategy().clearToken();
    auto created = FCSession::init();
    created->close();
    EXPECT_EQ(created->state(), FCSessionStateCreated);
    EXPECT_TRUE(log.contains("FCSession **INVALID** transition from FCSessionStateCreated to FCSessionStateClosed"))
        << log.text();
}

TEST_F(FCSessionOpenCloseTest, ClearingTheTokenRemovesItsCachedRepliesAndTheCachedToken)
{
    const auto replies = FCDataDiskCache::sharedCache();
    const fnd::URL withToken = *fnd::URL::parse(std::string("https://graph.example/me?access_token=") + kToken);
    const fnd::URL other = *fnd::URL::parse("https://graph.example/me?access_token=SOMEONEELSE");
    replies->setData(fnd::Data(10, 1), withToken);
    replies->setData(fnd::Data(10, 2), other);
    drainReplyCache();

    HandlerLog handler;
    auto session = openSession(handler);
    const fnd::Error error = fnd::Error::make("com.vorteska.fcclient", 5, "session invalidated");
    session->closeAndClearTokenInformation(error);
    drainReplyCache();
    EXPECT_FALSE(replies->dataForURL(withToken));
    EXPECT_TRUE(replies->dataForURL(other));
    EXPECT_TRUE(cached().isNull());
    EXPECT_EQ(session->state(), FCSessionStateClosed);
    ASSERT_EQ(handler.states(), (std::vector<FCSessionState>{FCSessionStateOpen, FCSessionStateClosed}));
    EXPECT_EQ(handler.calls->back().error, error);

    // A closed session is only cleared.
    seedCache();
    session->closeAndClearTokenInformation();
    EXPECT_TRUE(cached().isNull());
    EXPECT_EQ(handler.calls->size(), 2u);
}

// Opening, closing or asking the session from another thread.
void misuseFromAnotherThread(const std::shared_ptr<FCSession>& session)
{
    auto worker = fnd::Thread::detach([&session] {
        session->close();
        session->openWithCompletionHandler(nullptr);
        session->closeAndClearTokenInformation();
        EXPECT_EQ(session->urlSchemeSuffix(), "");
    });
    worker->join();
}

TEST_F(FCSessionOpenCloseTest, AnotherThreadIsRefused)
{
    const FCMisusePolicyScope shipped(FCMisusePolicy::LogAndRefuse);
    auto session = openSession();
    testing_support::LogCapture log;
    misuseFromAnotherThread(session);
    EXPECT_EQ(log.count("FCSession: should only be used from a single thread"), 4u) << log.text();
    EXPECT_EQ(session->state(), FCSessionStateOpen);
    EXPECT_EQ(session->accessToken(), kToken);
    EXPECT_FALSE(cached().isNull());
}

TEST_F(FCSessionOpenCloseTest, AnotherThreadStopsADevelopmentBuild)
{
    const FCMisusePolicyScope development(FCMisusePolicy::Stop);
    auto session = openSession();
    EXPECT_DEATH(misuseFromAnotherThread(session), "FCSession: should only be used from a single thread");
}

}  // namespace
