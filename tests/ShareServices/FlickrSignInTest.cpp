#include "ServiceTestSupport.h"

#include "ShareManager/flickr/VTFlickrShareManager.h"

#include "support/LogCapture.h"
#include "support/loopback/FlickrFakeService.h"

#include "uikit/Application.h"
#include "uikit/NavigationController.h"
#include "uikit/OpenURLChannel.h"

#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using share_services_test::CompletionRecord;
using testing_support::FlickrFakeService;

// The application's callback scheme, as its information list declares it.
constexpr const char* kCallbackScheme = "kestrova-flickr";
constexpr const char* kCallback = "kestrova-flickr://auth?frob=good";

class FlickrSignInTest : public share_services_test::ServiceScreenTest {
protected:
    void SetUp() override
    {
        ServiceScreenTest::SetUp();
        share_services_test::routeOpenedURLsToTheShareManager(driver);
        service = FlickrFakeService::start();
        for (std::string_view key : {kFlickrAuthTokenKey, kFlickrUserNameKey})
            fnd::UserDefaults::standard().removeObjectForKey(key);
    }

    std::unique_ptr<FlickrFakeService> service;
};

// One https page: WebKit's exception for the test CA holds for the process.
TEST_F(FlickrSignInTest, ThePagesRedirectReachesTheManagerThroughTheApplicationsScheme)
{
    const auto schemes = ui::applicationURLSchemes({});
    ASSERT_NE(std::find(schemes.begin(), schemes.end(), kCallbackScheme), schemes.end())
        << "the information list declares the callback scheme";
    service->setCallback(kCallback);
    testing_support::LogCapture log;
    auto flickr = VTFlickrShareManager::create();
    CompletionRecord record;
    int signIns = 0;
    flickr->setCompletionBlock(record.block());
    flickr->setPostAuthorizationBlock([&] { ++signIns; });
    manager->showWaitingAlertWithProgress(false, "Connecting...");

    flickr->loginToFlickr();
    settle();
    const auto dialog = flickr->flickrAuthViewController();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(manager->hasWaitingAlert());
    auto* navigation = dialog->navigationController();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(root->modalViewController().get(), static_cast<ui::ViewController*>(navigation));
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_FLOAT_EQ(dialog->webView()->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(dialog->indicatorView()->alpha(), 1.0f);

    ASSERT_TRUE(waitFor([&] { return signIns == 1; })) << service->log() << log.text();
    const auto pages = service->signInQueries();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].at("api_key"), FlickrFakeService::kAPIKey);
    EXPECT_EQ(pages[0].at("perms"), "write");
    EXPECT_EQ(pages[0].at("api_sig").size(), 32u) << "checked by the service";
    EXPECT_EQ(flickr->flickrAuthViewController(), nullptr);
    EXPECT_TRUE(waitFor([&] { return !root->modalViewController(); }));
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey(kFlickrAuthTokenKey), FlickrFakeService::kToken);
    EXPECT_EQ(flickr->flickrUserName(), FlickrFakeService::kUserName);
    EXPECT_EQ(record.count(), 0u);
    for (const char* secret : {FlickrFakeService::kSharedSecret, "frob=", "api_sig"})
        EXPECT_FALSE(log.contains(secret)) << secret << " in:\n" << log.text();
}

}  // namespace
