#include "ServiceTestSupport.h"

#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "support/LogCapture.h"
#include "support/loopback/TumblrFakeService.h"

#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"

#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TumblrFakeService;

constexpr const char* kTwoBlogs =
    R"({"response": {"user": {"name": "kestrova_fan", "blogs": [)"
    R"({"url": "http://first.tumblr.com/", "title": "First"}, {"url": "https://b.example.com/", "title": "B"}]}}})";

class TumblrSignInTest : public share_services_test::ServiceScreenTest {
protected:
    void SetUp() override
    {
        ServiceScreenTest::SetUp();
        share_services_test::routeOpenedURLsToTheShareManager(driver);
        service = TumblrFakeService::start();
        for (std::string_view key : {kTumblrAccessTokenKey, kTumblrUserBlogsKey, kTumblrSelectedBlogAddressKey})
            fnd::UserDefaults::standard().removeObjectForKey(key);
    }

    std::unique_ptr<TumblrFakeService> service;
};

// One https page: WebKit's exception for the test CA holds for the process.
TEST_F(TumblrSignInTest, ThePageHandsTheCallbackOverAndTheBlogsFollow)
{
    // The service's own callback with a field after the verifier.
    std::string callback = "kestrova-tumblr://oauth?oauth_token=";
    for (const char* piece :
         {TumblrFakeService::kRequestToken, "&oauth_verifier=", TumblrFakeService::kVerifier, "&x=1"})
        callback += piece;
    service->setCallback(callback);
    service->setUserInfo(kTwoBlogs);
    testing_support::LogCapture log;
    auto tumblr = VTTumblrShareManager::create();
    int signIns = 0;
    tumblr->setPostAuthorizationBlock([&] { ++signIns; });

    tumblr->login();
    ASSERT_TRUE(waitFor([&] { return tumblr->authorizationViewController() != nullptr; })) << service->log();
    const auto screen = tumblr->authorizationViewController();
    auto* navigation = screen->navigationController();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(root->modalViewController().get(), static_cast<ui::ViewController*>(navigation));
    EXPECT_EQ(screen->title(), "Tumblr Authorization");
    ASSERT_TRUE(screen->navigationItem().leftBarButtonItem());
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem()->title(), "Cancel");
    EXPECT_EQ(navigation->navigationBar()->barStyle(), ui::BarStyle::Black);

    // The page's redirect closes the screen; the chooser comes for two blogs.
    ASSERT_TRUE(waitFor([&] { return tumblr->selectBlogViewController() != nullptr; })) << service->log() << log.text();
    EXPECT_EQ(tumblr->authorizationViewController(), nullptr);
    const auto pages = service->requestsTo("/oauth/authorize");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].query, "oauth_token=rq-tok-41");
    const auto exchanges = service->requestsTo("/oauth/access_token");
    ASSERT_EQ(exchanges.size(), 1u);
    // 200: the service found the verifier signed with the request token.
    EXPECT_EQ(exchanges[0].status, 200);
    EXPECT_EQ(exchanges[0].oauth.at("oauth_token"), TumblrFakeService::kRequestToken);
    EXPECT_EQ(exchanges[0].fields.at("oauth_verifier"), TumblrFakeService::kVerifier);
    EXPECT_EQ(exchanges[0].signedFields, "oauth_verifier");
    EXPECT_EQ(tumblr->OAuthVerifier(), TumblrFakeService::kVerifier);
    EXPECT_EQ(tumblr->username(), TumblrFakeService::kUserName);
    EXPECT_EQ(signIns, 0) << "the chooser finishes the sign-in";

    const auto chooser = tumblr->selectBlogViewController();
    ASSERT_TRUE(waitFor([&] { return chooser->navigationController() != nullptr; }));
    EXPECT_EQ(chooser->title(), "Post to");
    ASSERT_TRUE(chooser->navigationItem().rightBarButtonItem());
    EXPECT_EQ(chooser->navigationItem().rightBarButtonItem()->title(), "Cancel");
    ui::TableView& table = *chooser->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    const auto first = table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    const auto second = table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->textLabel()->text(), "first");
    EXPECT_EQ(first->detailTextLabel()->text(), "First");
    EXPECT_EQ(second->textLabel()->text(), "https://b.example.com");
    EXPECT_EQ(first->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(second->accessoryType(), ui::TableViewCellAccessoryType::None);

    chooser->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::forRow(1, 0));
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(tumblr->selectedBlogURL(), "https://b.example.com");
    EXPECT_EQ(tumblr->selectedBlogTitle(), "B");
    EXPECT_EQ(tumblr->selectedBlogIndex(), 1u);
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey(kTumblrSelectedBlogAddressKey), "https://b.example.com");
    EXPECT_TRUE(tumblr->isAuthorized());
    EXPECT_TRUE(waitFor([&] { return !root->modalViewController(); }));
    for (const char* secret :
         {TumblrFakeService::kConsumerSecret, TumblrFakeService::kRequestToken, TumblrFakeService::kRequestTokenSecret,
          TumblrFakeService::kAccessToken, TumblrFakeService::kAccessTokenSecret, TumblrFakeService::kVerifier})
        EXPECT_FALSE(log.contains(secret)) << secret << " in:\n" << log.text();
}

}  // namespace
