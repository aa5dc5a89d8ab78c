#include "ServiceTestSupport.h"

#include "ShareManager/flickr/VTFlickrShareManager.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/FlickrFakeService.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/UnreachableHost.h"

#include "network/HTTPCookieStorage.h"

#include "foundation/Date.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using share_services_test::CompletionRecord;
using testing_support::FlickrFakeService;

class FlickrShareManagerTest : public share_services_test::ServiceScreenTest {
protected:
    void SetUp() override
    {
        ServiceScreenTest::SetUp();
        service = FlickrFakeService::start();
        for (std::string_view key : {kFlickrAuthTokenKey, kFlickrUserNameKey})
            fnd::UserDefaults::standard().removeObjectForKey(key);
        flickr = VTFlickrShareManager::create();
        flickr->setCompletionBlock(record.block());
        flickr->setPostAuthorizationBlock([this] { ++signIns; });
    }

    void storeToken()
    {
        fnd::UserDefaults::standard().setObject(fnd::Value(FlickrFakeService::kToken), kFlickrAuthTokenKey);
    }

    // A callback's frob is taken only while the sign-in dialog is shown.
    void startSignIn()
    {
        if (!flickr->flickrAuthViewController())
            flickr->loginToFlickr();
        ASSERT_TRUE(flickr->flickrAuthViewController());
    }

    // The callback as the application delegate posts it.
    void openCallback(const std::string& url) { manager->postNotificationForUrl(url); }

    bool waitForTheEnd()
    {
        return waitFor([&] { return record.count() == 1 && !alertMessage().empty(); });
    }
    bool waitForTheToken()
    {
        return waitFor([&] { return !flickr->flickrApiRequest()->isRunning(); });
    }

    std::unique_ptr<FlickrFakeService> service;
    std::shared_ptr<VTFlickrShareManager> flickr;
    CompletionRecord record;
    int signIns = 0;
};

TEST_F(FlickrShareManagerTest, OnlyAStoredTokenThatIsNotEmptySignsIn)
{
    EXPECT_FALSE(flickr->isFlickrAuthorized());
    fnd::UserDefaults::standard().setObject(fnd::Value(""), kFlickrAuthTokenKey);
    EXPECT_FALSE(flickr->isFlickrAuthorized());
    storeToken();
    EXPECT_TRUE(flickr->isFlickrAuthorized());
}

TEST_F(FlickrShareManagerTest, ACallbackIsRoutedByItsFrobParameter)
{
    const struct {
        const char* url;
        bool exchanged;
    } cases[] = {
        {"kestrova-flickr://auth?frob=good", true},          {"kestrova-flickr://auth?x=1&frob=good", true},
        {"kestrova-flickr://auth?fr%6Fb=go%6Fd", true},      {"kestrova-flickr://auth?x=1", false},
        {"kestrova-flickr://auth?state=frobnicated", false}, {"kestrova-flickr://auth?frob=", false},
        {"kestrova-flickr://auth?frob=%zz", false},          {"fb000000000000://authorize#access_token=frob", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        for (std::string_view key : {kFlickrAuthTokenKey, kFlickrUserNameKey})
            fnd::UserDefaults::standard().removeObjectForKey(key);
        signIns = 0;
        startSignIn();
        openCallback(c.url);
        // The token call starts at once, or never.
        ASSERT_EQ(flickr->flickrApiRequest()->isRunning(), c.exchanged);
        if (!c.exchanged)
            continue;
        ASSERT_TRUE(waitForTheToken()) << service->log();
        EXPECT_EQ(signIns, 1);
        EXPECT_TRUE(flickr->isFlickrAuthorized());
        EXPECT_EQ(fnd::UserDefaults::standard().stringForKey(kFlickrAuthTokenKey), FlickrFakeService::kToken);
        EXPECT_EQ(flickr->flickrUserName(), FlickrFakeService::kUserName);
        EXPECT_EQ(flickr->flickrApiContext()->authToken(), FlickrFakeService::kToken);
        EXPECT_EQ(flickr->flickrAuthViewController(), nullptr) << "the dialog is closed";
    }
    EXPECT_EQ(record.count(), 0u) << "a sign-in tells no completion";
}

TEST_F(FlickrShareManagerTest, AFrobIsIgnoredWhileNoSignInIsUnderWay)
{
    testing_support::LogCapture log;
    openCallback("kestrova-flickr://auth?frob=good");
    EXPECT_FALSE(flickr->flickrApiRequest()->isRunning()) << "no token call";
    settle();
    EXPECT_FALSE(flickr->isFlickrAuthorized());
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey(kFlickrUserNameKey).isNull());
    EXPECT_EQ(signIns, 0);
    EXPECT_EQ(record.count(), 0u);
    EXPECT_TRUE(log.contains("no sign-in was under way")) << log.text();
    EXPECT_FALSE(log.contains("good")) << log.text();
}

TEST_F(FlickrShareManagerTest, AnUploadSendsTheImageWithItsFieldsAndSucceeds)
{
    storeToken();
    manager->showWaitingAlertWithProgress(true, "Uploading...");
    flickr->uploadImage(picture(40, 30), "Tea & cake");
    ASSERT_TRUE(waitForTheEnd()) << service->log();
    EXPECT_TRUE(record.calls()[0].success);
    EXPECT_TRUE(record.calls()[0].onMainThread);
    EXPECT_EQ(alertTitle(), "");
    EXPECT_EQ(alertMessage(), "Image uploaded to Flickr");
    EXPECT_FALSE(manager->hasWaitingAlert());
    EXPECT_EQ(flickr->failedCaption(), std::nullopt);

    const std::string body = service->uploadBody();
    for (const std::string& part :
         {std::string("name=\"is_public\"\r\n\r\n0\r\n"), std::string("name=\"title\"\r\n\r\nTea & cake\r\n"),
          std::string("name=\"description\"\r\n\r\nSent from Kestrova\r\n"),
          std::string("name=\"auth_token\"\r\n\r\nT\r\n"),
          std::string("filename=\"Kestrova_image.jpg\"\r\nContent-Type: image/jpeg\r\n"),
          std::string("name=\"api_key\"\r\n\r\n") + FlickrFakeService::kAPIKey})
        EXPECT_NE(body.find(part), std::string::npos) << part;
}

// The missing-settings alert says "then try again", and a user who mistyped
// the key pair corrects it while the editor runs: the next sign-in or upload
// of the same manager takes the settings file as it is then.
TEST_F(FlickrShareManagerTest, AKeyPairCorrectedWhileTheEditorRunsCountsAtTheNextTry)
{
    const std::string mistyped = "flickr_api_key = 00000000000000000000000000000000\n"
                                 "flickr_shared_secret = 1111111111111111\n";
    testing_support::writeSettingsFile(service->settings() + mistyped);
    storeToken();
    flickr->uploadImage(picture(40, 30), "first");
    ASSERT_TRUE(waitForTheEnd()) << service->log();
    EXPECT_FALSE(record.calls()[0].success) << "the service refuses the mistyped key";
    EXPECT_NE(service->uploadBody().find("00000000000000000000000000000000"), std::string::npos);

    testing_support::writeSettingsFile(service->settings());
    ui::AlertView::dismissAllWithoutCallbacks();
    storeToken();
    flickr->uploadImage(picture(40, 30), "second");
    ASSERT_TRUE(waitFor([&] { return record.count() == 2 && !alertMessage().empty(); })) << service->log();
    EXPECT_TRUE(record.calls()[1].success);
    EXPECT_EQ(alertMessage(), "Image uploaded to Flickr");
    EXPECT_NE(service->uploadBody().find(std::string("name=\"api_key\"\r\n\r\n") + FlickrFakeService::kAPIKey),
              std::string::npos);

    testing_support::writeSettingsFile(service->settings() + "flickr_api_key = 22222222222222222222222222222222\n");
    startSignIn();
    EXPECT_EQ(flickr->flickrApiContext()->key(), "22222222222222222222222222222222") << "a sign-in takes it too";
}

TEST_F(FlickrShareManagerTest, ACallbackOrAnUploadDuringARunningUploadLeavesItAlone)
{
    storeToken();
    startSignIn();
    manager->showWaitingAlertWithProgress(true, "Uploading...");
    flickr->uploadImage(picture(40, 30), "slow");
    ASSERT_TRUE(waitFor([&] { return service->isHoldingAReply(); })) << service->log();
    // Neither can start while the one request object is busy; the running
    // upload must still be told as the upload it is.
    openCallback("kestrova-flickr://auth?frob=good");
    flickr->uploadImage(picture(40, 30), "second");
    ASSERT_TRUE(waitFor([&] { return record.count() == 1; }));
    EXPECT_FALSE(record.calls()[0].success) << "the second upload could not start";
    ui::AlertView::dismissAllWithoutCallbacks();
    service->releaseReplies();
    ASSERT_TRUE(waitFor([&] { return record.count() == 2 && !alertMessage().empty(); })) << service->log();
    EXPECT_TRUE(record.calls()[1].success);
    EXPECT_EQ(alertMessage(), "Image uploaded to Flickr");
    EXPECT_EQ(signIns, 0);
}

TEST_F(FlickrShareManagerTest, ProgressIsTheSentShareOfTheTotalAndNothingOfNothing)
{
    manager->showWaitingAlertWithProgress(true, "Uploading...");
    const struct {
        uint64_t sent, total;
        float fraction;
    } cases[] = {{512, 2048, 0.25f}, {2048, 2048, 1.0f}, {0, 0, 0.0f}, {10, 0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        flickr->flickrAPIRequestImageUploadSentBytes(*flickr->flickrApiRequest(), c.sent, c.total);
        EXPECT_FLOAT_EQ(manager->waitingAlertUploadProgressView()->progress(), c.fraction);
    }
}

TEST_F(FlickrShareManagerTest, AnAuthenticationErrorForgetsTheToken)
{
    storeToken();
    flickr->uploadImage(picture(40, 30), "expired");
    ASSERT_TRUE(waitForTheEnd()) << service->log();
    EXPECT_FALSE(record.calls()[0].success);
    EXPECT_EQ(alertTitle(), "Error");
    EXPECT_EQ(alertMessage(), "Authentification error, please try again.");
    EXPECT_FALSE(flickr->isFlickrAuthorized());
    EXPECT_EQ(flickr->failedCaption(), "expired") << "kept for the next caption form";
}

// Each is logged once with the host, the path and the cause, and never
// with the key, the secret, the token or the frob.
TEST_F(FlickrShareManagerTest, AnyOtherFailureIsANetworkError)
{
    testing_support::RefusingLoopbackPort refusing;
    const std::string refusedHost = "127.0.0.1:" + std::to_string(refusing.port());
    const std::string refusedEndpoint = "https://" + refusedHost + "/services/";
    const std::string unreachableHost = testing_support::UnreachableHostNames::kHost;
    const std::string fakeHost = service->root().substr(std::string("https://").size());
    const struct {
        const char* what;
        std::string frob;     // a sign-in's callback; else an upload
        std::string caption;  // the upload's title steers the fake
        std::string extraSettings;
        bool timesOut;
        std::string logged;  // after "Flickr request failed: ", the host and path
        std::string cause;   // what the line ends with
    } cases[] = {
        {"a service error", "", "error", "", false,
         fakeHost + " /services/upload/: ", "the service refused it: error 5 \"Filetype was not recognised\""},
        {"a reset upload", "", "reset", "", false, fakeHost + " /services/upload/: ", ")"},
        {"an upload that times out", "", "silent", "", true, fakeHost + " /services/upload/: no progress for ", " s"},
        {"an unreachable host", "", "fine",
         "flickr_upload_endpoint = https://" + unreachableHost + "/services/upload/\n", false,
         unreachableHost + " /services/upload/: ", "(kCFErrorDomainCFNetwork -1003)"},
        {"a refused upload", "", "fine", "flickr_upload_endpoint = " + refusedEndpoint + "upload/\n", false,
         refusedHost + " /services/upload/: ", "(NSPOSIXErrorDomain 61)"},
        {"an upload whose reply stops mid-body", "", "cut", "", false,
         fakeHost + " /services/upload/: ", "(kCFErrorDomainCFNetwork -1005)"},
        {"HTTP 500", "", "servererror", "", false,
         fakeHost + " /services/upload/: ", "HTTP status 500, the reply is not the service's"},
        {"a reply that is not XML", "", "notxml", "", false, fakeHost + " /services/upload/: ", "the reply is not XML"},
        {"a token call refused", "good", "", "flickr_rest_endpoint = " + refusedEndpoint + "rest/\n", false,
         refusedHost + " /services/rest/?method=flickr.auth.getToken", "(NSPOSIXErrorDomain 61)"},
        {"malformed XML", "garbage", "", "", false, fakeHost + " /services/rest/?method=flickr.auth.getToken",
         "the reply is not XML"},
        {"a token reply without a token", "notoken", "", "", false, "", ""},
        {"an empty reply", "empty", "", "", false, fakeHost + " /services/rest/?method=flickr.auth.getToken",
         "the reply is not XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::writeSettingsFile(service->settings() + c.extraSettings);
        std::optional<testing_support::UnreachableHostNames> unreachable;
        if (c.extraSettings.find(unreachableHost) != std::string::npos)
            unreachable.emplace();
        testing_support::LogCapture log;
        ui::AlertView::dismissAllWithoutCallbacks();
        // Each case with new API objects, which read the endpoints.
        flickr = VTFlickrShareManager::create();
        CompletionRecord failed;
        flickr->setCompletionBlock(failed.block());
        signIns = 0;
        flickr->setPostAuthorizationBlock([this] { ++signIns; });
        fnd::UserDefaults::standard().removeObjectForKey(kFlickrAuthTokenKey);
        if (c.frob.empty()) {
            storeToken();
            flickr->uploadImage(picture(40, 30), c.caption);
        } else {
            startSignIn();
            openCallback("kestrova-flickr://auth?frob=" + c.frob);
        }
        if (c.timesOut) {
            ASSERT_TRUE(waitFor([&] { return service->uploadBody().size() > 0; }));
            for (int second = 0; second < 70 && failed.count() == 0; ++second) {
                driver.advance(1.0);
                fnd::RunLoop::main().runOnce(0.01);
            }
        }
        ASSERT_TRUE(waitFor([&] { return failed.count() == 1 && !alertMessage().empty(); })) << service->log();
        EXPECT_FALSE(failed.calls()[0].success);
        EXPECT_EQ(alertTitle(), "Network Error");
        EXPECT_EQ(alertMessage(), "Please, try again later");
        EXPECT_EQ(signIns, 0);
        if (!c.frob.empty()) {
            EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(kFlickrAuthTokenKey).isString())
                << "nothing stored";
        }
        if (!c.logged.empty()) {
            ASSERT_EQ(log.count("Flickr request failed: "), 1u) << log.text();
            const std::string line = log.text().substr(log.text().find("Flickr request failed: "));
            const std::string ended = line.substr(0, line.find('\n'));
            EXPECT_TRUE(ended.starts_with("Flickr request failed: " + c.logged)) << ended;
            EXPECT_TRUE(ended.ends_with(c.cause)) << ended;
        }
        for (const char* secret :
             {FlickrFakeService::kAPIKey, FlickrFakeService::kSharedSecret, "api_sig", "auth_token", "frob="})
            EXPECT_FALSE(log.contains(secret)) << secret << " in:\n" << log.text();
    }
}

TEST_F(FlickrShareManagerTest, ACancelledSignInDropsTheAPIObjectsAndTellsNobody)
{
    const std::shared_ptr<FRFlickrAPIRequest> before = flickr->flickrApiRequest();
    const std::shared_ptr<FRFlickrAPIContext> context = flickr->flickrApiContext();
    FlickrAuthDialogViewController dialog;
    flickr->viewControllerDidFinish(dialog);
    EXPECT_EQ(flickr->flickrApiContext(), nullptr);
    EXPECT_NE(flickr->flickrApiRequest(), before);
    EXPECT_NE(flickr->flickrApiContext(), context) << "made anew";
    EXPECT_EQ(record.count(), 0u);
    EXPECT_EQ(signIns, 0);
}

TEST_F(FlickrShareManagerTest, SigningOutForgetsTheUserAndTheAPIHostsCookies)
{
    storeToken();
    fnd::UserDefaults::standard().setObject(fnd::Value(std::string("U")), kFlickrUserNameKey);
    net::HTTPCookieStorage& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    const auto api = fnd::URL::parse(service->root() + "/services/rest/");
    const auto elsewhere = fnd::URL::parse("https://elsewhere.kestrova.test/");
    for (const auto& [text, url] : {std::pair{"session=1; Path=/", *api}, std::pair{"kept=1; Path=/", *elsewhere}})
        cookies.setCookie(*net::HTTPCookie::parseSetCookie(text, url, fnd::Date::now()));
    ASSERT_EQ(cookies.cookiesForURL(*api).size(), 1u);

    flickr->logoutFromFlickr();
    EXPECT_FALSE(flickr->isFlickrAuthorized());
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey(kFlickrAuthTokenKey).isNull());
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey(kFlickrUserNameKey).isNull());
    EXPECT_TRUE(cookies.cookiesForURL(*api).empty());
    EXPECT_EQ(cookies.cookiesForURL(*elsewhere).size(), 1u);
}

TEST_F(FlickrShareManagerTest, NoKeySecretTokenOrFrobReachesTheLog)
{
    testing_support::LogCapture log;
    startSignIn();
    openCallback("kestrova-flickr://auth?frob=good");
    ASSERT_TRUE(waitForTheToken());
    flickr->uploadImage(picture(40, 30), "fine");
    ASSERT_TRUE(waitForTheEnd()) << service->log();
    flickr->uploadImage(picture(40, 30), "expired");
    ASSERT_TRUE(waitFor([&] { return record.count() == 2; })) << service->log();
    for (const char* secret : {FlickrFakeService::kAPIKey, FlickrFakeService::kSharedSecret, "auth_token", "api_sig",
                               "frob=", "kestrova-flickr:"})
        EXPECT_FALSE(log.contains(secret)) << secret << " in:\n" << log.text();
}

}  // namespace
