#include "ServiceTestSupport.h"

#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "support/SettingsFile.h"
#include "support/loopback/TwitterFakeService.h"

#include "webclient/OCURLEncodingAdditions.h"
#include "webclient/TwitterAccountKeys.h"

#include "network/HTTPCookieStorage.h"

#include "foundation/Date.h"
#include "foundation/DispatchQueue.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TwitterFakeService;

constexpr const char* kSite = "http://kestrova.test/app";
constexpr const char* kDefaultMessage = "Great photo editing app #Kestrova http://kestrova.test/app";

class TwitterTweetTest : public share_services_test::ServiceScreenTest {
protected:
    void SetUp() override
    {
        ServiceScreenTest::SetUp();
        service = TwitterFakeService::start();
        testing_support::writeSettingsFile(service->settings() + "app_site_url = " + kSite + "\n");
        twitter = share_services_test::signedInTwitterManager();
    }

    // The tweet's second call has been answered.
    bool waitForTheTweet(size_t follows)
    {
        return waitFor([&] { return service->requestsTo("/1/friendships/create.json").size() == follows; });
    }
    // After a tweet that must say nothing: a failing one says its alert, and
    // that is the only alert up (an alert of the first would be below it).
    void expectNoAlertBefore(size_t follows)
    {
        service->failNextCall(500);
        twitter->tweetMessage("a failing one");
        ASSERT_TRUE(waitFor([] { return ui::AlertView::visibleAlert() != nullptr; })) << service->log();
        EXPECT_EQ(alertMessage(), "Can't tweet. Try again later.");
        EXPECT_EQ(ui::AlertView::shownCount(), 1u) << "the tweet before said something";
        ASSERT_TRUE(waitForTheTweet(follows + 1));
        ui::AlertView::dismissAllWithoutCallbacks();
    }

    std::unique_ptr<TwitterFakeService> service;
    std::shared_ptr<VTTwitterShareManager> twitter;
};

TEST_F(TwitterTweetTest, AnEmptyTweetSendsTheDefaultMessageAndFollowsTheProduct)
{
    EXPECT_EQ(twitter->defaultMessage(), kDefaultMessage);
    twitter->tweetMessage("");
    ASSERT_TRUE(waitForTheTweet(1)) << service->log();
    const auto updates = service->requestsTo("/1/statuses/update.json");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].status, 200) << "signed over the status as sent";
    EXPECT_EQ(updates[0].body, "status=" + encodedURLParameterString(twitter->defaultMessage()));
    const auto follow = service->requestsTo("/1/friendships/create.json")[0];
    EXPECT_EQ(follow.method, "POST");
    EXPECT_EQ(follow.query, "follow=true&screen_name=Lumetra");
    EXPECT_EQ(follow.body, "");
    EXPECT_EQ(follow.status, 200) << "signed over both query parameters";
    expectNoAlertBefore(1);
}

TEST_F(TwitterTweetTest, OnlyAFailedStatusIsTold)
{
    service->refuseFollows();
    twitter->tweetMessage("a refused follow");
    ASSERT_TRUE(waitForTheTweet(1)) << service->log();
    expectNoAlertBefore(1);
    for (int failure : {401, 500}) {
        SCOPED_TRACE(failure);
        const size_t follows = service->requestsTo("/1/friendships/create.json").size();
        service->failNextCall(failure);
        twitter->tweetMessage("hello");
        ASSERT_TRUE(waitFor([] { return ui::AlertView::visibleAlert() != nullptr; })) << service->log();
        EXPECT_EQ(alertTitle(), "");
        EXPECT_EQ(alertMessage(), "Can't tweet. Try again later.");
        ASSERT_TRUE(waitForTheTweet(follows + 1));
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(TwitterTweetTest, TheMainLoopTurnsWhileATweetWaits)
{
    service->holdReplies();
    twitter->tweetMessage("held");
    ASSERT_TRUE(waitFor([&] { return service->isHoldingAReply(); })) << service->log();
    bool turned = false;
    fnd::DispatchQueue::main()->async([&] { turned = true; });
    ASSERT_TRUE(waitFor([&] { return turned; }, 5));
    EXPECT_TRUE(service->requestsTo("/1/friendships/create.json").empty()) << "the tweet still waits";
    service->releaseReplies();
    ASSERT_TRUE(waitForTheTweet(1)) << service->log();
}

TEST_F(TwitterTweetTest, TheEditorTweetsItsTextAfterItHasGoneAndComesBackWhenTheTweetFails)
{
    twitter->tweetMessageWithUI("first text");
    settle();
    const auto editor = twitter->likePreUploadingViewController();
    ASSERT_TRUE(editor);
    EXPECT_EQ(root->modalViewController(), editor);
    EXPECT_EQ(editor->serviceType(), LikePreUploadingViewController::kServiceTwitter);
    EXPECT_EQ(editor->editedMessage(), "first text");
    twitter->tweetMessageWithUI("second text");
    settle();
    EXPECT_EQ(twitter->likePreUploadingViewController(), editor) << "one editor at a time";
    EXPECT_EQ(editor->editedMessage(), "first text");

    service->failNextCall(500);
    driver.tap(editor->postButton());
    settle();
    EXPECT_NE(twitter->likePreUploadingViewController(), editor) << "Post closes the editor";
    ASSERT_TRUE(waitFor([&] { return twitter->likePreUploadingViewController() != nullptr; })) << service->log();
    settle();
    EXPECT_EQ(alertMessage(), "Can't tweet. Try again later.");
    const auto again = twitter->likePreUploadingViewController();
    EXPECT_EQ(again->editedMessage(), "first text") << "the failed text, not lost";
    EXPECT_EQ(root->modalViewController(), again);
    ui::AlertView::dismissAllWithoutCallbacks();

    driver.tap(again->postButton());
    settle();
    EXPECT_EQ(twitter->likePreUploadingViewController(), nullptr);
    EXPECT_FALSE(root->modalViewController());
    ASSERT_TRUE(waitForTheTweet(2)) << service->log();
    const auto updates = service->requestsTo("/1/statuses/update.json");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].body, "status=first%20text");
    EXPECT_EQ(updates[1].status, 200);
    expectNoAlertBefore(2);
}

TEST_F(TwitterTweetTest, LikingTheAppOpensTheEditorWithTheDefaultMessageAndCancelSendsNothing)
{
    twitter->likeApp();
    settle();
    const auto editor = twitter->likePreUploadingViewController();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->editedMessage(), kDefaultMessage);
    driver.tap(editor->cancelButton());
    settle();
    EXPECT_EQ(twitter->likePreUploadingViewController(), nullptr);
    EXPECT_FALSE(root->modalViewController());
    EXPECT_TRUE(service->requestsTo("/1/statuses/update.json").empty());
}

TEST_F(TwitterTweetTest, SigningOutForgetsTheAccountAndTheWebHostsCookies)
{
    for (std::string_view key : kTwitterAccountKeys)
        fnd::UserDefaults::standard().setObject(fnd::Value(std::string("x")), key);
    net::HTTPCookieStorage& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    const auto web = fnd::URL::parse("http://127.0.0.1:" + std::to_string(service->port()) + "/");
    const auto elsewhere = fnd::URL::parse("http://elsewhere.kestrova.test/");
    for (const auto& [text, url] : {std::pair{"auth_token=1; Path=/", *web}, std::pair{"kept=1; Path=/", *elsewhere}})
        cookies.setCookie(*net::HTTPCookie::parseSetCookie(text, url, fnd::Date::now()));

    ASSERT_TRUE(twitter->isTwitterAuthorized());
    twitter->logout();
    EXPECT_FALSE(twitter->isTwitterAuthorized());
    EXPECT_EQ(twitter->twitterUserName(), "");
    for (std::string_view key : kTwitterAccountKeys)
        EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey(key).isNull()) << key;
    EXPECT_TRUE(cookies.cookiesForURL(*web).empty());
    EXPECT_EQ(cookies.cookiesForURL(*elsewhere).size(), 1u);
    EXPECT_FALSE(VTTwitterShareManager::create()->isTwitterAuthorized()) << "nor after a restart";
}

}  // namespace
