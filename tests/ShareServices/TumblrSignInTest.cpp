#include "ServiceTestSupport.h"
#include "TumblrTestSupport.h"

#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/TumblrFakeService.h"
#include "support/loopback/UnreachableHost.h"

#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"

#include "network/HTTPCookieStorage.h"

#include "foundation/Date.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

using share_services_test::CompletionRecord;
using testing_support::TumblrFakeService;
using testing_support::writeSettingsFile;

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
        tumblr_test::forgetAccount();
    }

    // A page that leaves the sign-in where it is: the authorisation page
    // sends the browser there instead of to the callback, and the test
    // hands the callback over itself.
    void stayOnThePage() const { service->setCallback("https://" + service->host() + "/signed-in"); }

    // Starts the sign-in and waits until the page it went to instead of the
    // callback has loaded: as after the user's answer, the screen is up.
    bool loginUntilThePageShows(VTTumblrShareManager& tumblr)
    {
        tumblr.login();
        return waitFor([&] {
            const auto screen = tumblr.authorizationViewController();
            return screen && !service->requestsTo("/signed-in").empty() && !screen->webView()->isLoading();
        });
    }

    std::unique_ptr<TumblrFakeService> service;
};

// Each of the suites below shows one https page per case, in a process of
// its own.
class TumblrSingleBlogSignInTest : public TumblrSignInTest {};
class TumblrSignInFailureTest : public TumblrSignInTest {};
class TumblrSignOutTest : public TumblrSignInTest {};

// One https page: WebKit's exception for the test CA holds for the process.
TEST_F(TumblrSignInTest, ThePageHandsTheCallbackOverAndTheBlogsFollow)
{
    service->setCallback(tumblr_test::tumblrCallback());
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
    // Touches wait until the chooser has slid in.
    ASSERT_TRUE(waitFor([&] {
        return chooser->navigationController() && !ui::Application::sharedApplication().isIgnoringInteractionEvents();
    }));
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

    // The post goes to the chosen blog.
    CompletionRecord record;
    tumblr->setCompletionBlock(record.block());
    tumblr->uploadImage(picture(32, 24), "after the sign-in");
    ASSERT_TRUE(waitFor([&] { return record.count() == 1; })) << service->log();
    EXPECT_TRUE(record.calls()[0].success);
    const auto posts = service->requestsTo("/v2/blog/https%3A%2F%2Fb.example.com/post");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].status, 201);
    EXPECT_EQ(posts[0].oauth.at("oauth_token"), TumblrFakeService::kAccessToken);
    tumblr_test::expectNoSecretIn(log);
}

TEST_F(TumblrSingleBlogSignInTest, OneBlogIsChosenWithoutAChooserAndOtherServicesCallbacksAreIgnored)
{
    stayOnThePage();
    auto tumblr = VTTumblrShareManager::create();
    int signIns = 0;
    tumblr->setPostAuthorizationBlock([&] { ++signIns; });
    ASSERT_TRUE(loginUntilThePageShows(*tumblr)) << service->log();

    // Flickr's callback comes the same way, with a verifier-like field.
    manager->postNotificationForUrl(std::string("kestrova-flickr://auth?frob=1&oauth_verifier=") +
                                    TumblrFakeService::kVerifier);
    EXPECT_EQ(tumblr->OAuthVerifier(), "");
    EXPECT_FALSE(tumblr->isAuthorized());

    manager->postNotificationForUrl(tumblr_test::tumblrCallback());
    ASSERT_TRUE(waitFor([&] { return signIns == 1; })) << service->log();
    EXPECT_EQ(tumblr->selectBlogViewController(), nullptr);
    EXPECT_EQ(tumblr->authorizationViewController(), nullptr);
    EXPECT_EQ(tumblr->selectedBlogURL(), "kestrova-fan.tumblr.com");
    EXPECT_EQ(tumblr->selectedBlogTitle(), "Kestrova fan");
    EXPECT_EQ(tumblr->selectedBlogIndex(), 0u);
    EXPECT_EQ(service->requestsTo("/oauth/access_token").size(), 1u);
    EXPECT_TRUE(waitFor([&] { return !root->modalViewController(); }));
}

TEST_F(TumblrSignInFailureTest, AFailedAccessTokenIsLoggedWithItsHostPathAndCauseAndToldAsAFailedSignIn)
{
    const testing_support::RefusingLoopbackPort refusing;
    for (const auto& c : tumblr_test::failures("the reply holds no token")) {
        SCOPED_TRACE(c.name);
        writeSettingsFile(service->settings());
        stayOnThePage();
        auto tumblr = VTTumblrShareManager::create();
        int signIns = 0;
        tumblr->setPostAuthorizationBlock([&] { ++signIns; });
        testing_support::LogCapture log;
        ASSERT_TRUE(loginUntilThePageShows(*tumblr)) << service->log();
        std::optional<testing_support::UnreachableHostNames> unreachable;
        const std::string host = tumblr_test::hostFor(c, *service, refusing, unreachable);
        if (const char* fate = tumblr_test::fateOf(c))
            service->failNextCall(fate, "/oauth/access_token");
        else
            writeSettingsFile(service->settings() + "tumblr_web_host = " + host + "\n");

        manager->postNotificationForUrl(tumblr_test::tumblrCallback());
        ASSERT_TRUE(waitFor([&] { return !alertMessage().empty(); })) << log.text();
        EXPECT_EQ(alertTitle() + " / " + alertMessage(), tumblr_test::tokenStepAlert(c));
        tumblr_test::expectOneLogLine(log, host, "/oauth/access_token", "getting the access token", c);
        EXPECT_FALSE(tumblr->isAuthorized());
        EXPECT_FALSE(tumblr->accessToken());
        EXPECT_EQ(signIns, 0);
        ui::AlertView::visibleAlert()->dismissWithClickedButtonIndex(0, false);
        manager->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(TumblrSignOutTest, SigningOutToSignInAgainClearsTheAccountAndCookiesAndShowsThePage)
{
    // The API host by another name, so that the two hosts' cookies differ.
    writeSettingsFile(service->settings() + "tumblr_api_host = localhost:" + std::to_string(service->port()) + "\n");
    tumblr_test::storeAccount({tumblr_test::blog("a.tumblr.com", "A")}, "a.tumblr.com", "A", 0);
    stayOnThePage();
    auto tumblr = VTTumblrShareManager::create();
    ASSERT_TRUE(tumblr->isAuthorized());
    net::HTTPCookieStorage& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    const auto web = *fnd::URL::parse("http://" + service->host() + "/");
    const auto api = *fnd::URL::parse("http://localhost/");
    const auto elsewhere = *fnd::URL::parse("http://elsewhere.kestrova.test/");
    for (const auto& url : {web, api, elsewhere})
        cookies.setCookie(*net::HTTPCookie::parseSetCookie("session=1; Path=/", url, fnd::Date::now()));

    tumblr->logoutWithLoginAgain(true);
    EXPECT_FALSE(tumblr->isAuthorized());
    tumblr_test::expectAccountForgotten();
    EXPECT_TRUE(cookies.cookiesForURL(web).empty());
    EXPECT_TRUE(cookies.cookiesForURL(api).empty());
    EXPECT_EQ(cookies.cookiesForURL(elsewhere).size(), 1u);
    cookies.deleteCookie(cookies.cookiesForURL(elsewhere).front());

    ASSERT_TRUE(waitFor([&] { return tumblr->authorizationViewController() != nullptr; })) << service->log();
    const auto screen = tumblr->authorizationViewController();
    ASSERT_TRUE(waitFor([&] { return screen->webView()->request().has_value(); }));
    ASSERT_TRUE(screen->webView()->request()->url());
    EXPECT_EQ(screen->webView()->request()->url()->absoluteString(),
              "https://" + service->host() + "/oauth/authorize?oauth_token=" + TumblrFakeService::kRequestToken);
    EXPECT_EQ(root->modalViewController().get(), static_cast<ui::ViewController*>(screen->navigationController()));
}

}  // namespace
