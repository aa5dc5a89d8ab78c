// The share manager's Twitter, Flickr and Tumblr runs against the three fake
// services: the network check, the caption form at once or after the
// sign-in, the upload behind the waiting alert, and the Twitter message runs.
// The cases that sign in show a sign-in page in a web view: they are in
// ServiceRunSignInTest, which runs in the release stage only.

#include "ServiceTestSupport.h"
#include "ShareTestNetwork.h"

#include "ShareManager/flickr/VTFlickrShareManager.h"
#include "ShareManager/tumblr/VTTumblrShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "support/DoubleClick.h"
#include "support/SettingsFile.h"
#include "support/loopback/FlickrFakeService.h"
#include "support/loopback/TumblrFakeService.h"
#include "support/loopback/TwitterFakeService.h"

#include "services/ClassLookup.h"
#include "services/ComposeViewController.h"

#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

using share_services_test::CompletionRecord;
using share_test::TestNetwork;
using testing_support::FlickrFakeService;
using testing_support::TumblrFakeService;
using testing_support::TwitterFakeService;

constexpr const char* kTumblrBlog = "kestrova-fan.tumblr.com";

// What a case needs of one service and its run.
struct Service {
    const char* name;
    ImageServiceType type;
    void (VTShareManager::*run)(gfx::ImageRef image, VTShareManager::CompletionBlock block);
    // The service manager as the run's argument holder.
    ServiceShareRun& (*holder)(VTShareManager& manager);
    bool keepsPostAuthorization;
    bool uploadShowsProgress;
    bool completesOnMainThread;
};

const Service kServices[] = {
    {"Twitter", ImageServiceType::Twitter, &VTShareManager::uploadImageToTwitter,
     [](VTShareManager& m) -> ServiceShareRun& { return *m.twitterShareManager(); }, false, false, false},
    {"Flickr", ImageServiceType::Flickr, &VTShareManager::uploadImageToFlickr,
     [](VTShareManager& m) -> ServiceShareRun& { return *m.flickrShareManager(); }, false, true, true},
    {"Tumblr", ImageServiceType::Tumblr, &VTShareManager::uploadImageToTumblr,
     [](VTShareManager& m) -> ServiceShareRun& { return *m.tumblrShareManager(); }, true, false, false},
};

fnd::Value tumblrBlog()
{
    return fnd::Value::dictionary({{"url", fnd::Value(std::string(kTumblrBlog))}, {"title", fnd::Value("Fan")}});
}

// The three fake services for the whole suite (the share manager keeps its
// service managers for the process), every service signed in or out as a
// case asks, and the system's share sheet off unless a case turns it on.
class ServiceRunsTestBase : public share_services_test::ServiceScreenTest {
protected:
    static void SetUpTestSuite()
    {
        twitterService = TwitterFakeService::start().release();
        flickrService = FlickrFakeService::start().release();
        tumblrService = TumblrFakeService::start().release();
    }
    static void TearDownTestSuite()
    {
        delete twitterService;
        delete flickrService;
        delete tumblrService;
    }

    void SetUp() override
    {
        ServiceScreenTest::SetUp();
        testing_support::writeSettingsFile(twitterService->settings() + "\n" + flickrService->settings() + "\n" +
                                           tumblrService->settings());
        for (const Service& service : kServices)
            setSignedIn(service.type, true);
    }
    void TearDown() override
    {
        svc::setClassExistsOverrideForTesting({});
        svc::ComposeViewController::setServiceForTesting({});
        for (const Service& service : kServices) {
            ServiceShareRun& holder = service.holder(*manager);
            holder.setPostAuthorizationBlock(nullptr);
            holder.setUploadBlock(nullptr);
            holder.setCompletionBlock(nullptr);
        }
        if (auto presented = root->presentedViewController())
            presented->dismissViewController(false);
        ServiceScreenTest::TearDown();
    }

    void setSignedIn(ImageServiceType type, bool signedIn)
    {
        fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
        switch (type) {
        case ImageServiceType::Twitter: {
            OAuth& oAuth = *manager->twitterShareManager()->twitterOAuth();
            oAuth.setOauth_token(TwitterFakeService::kAccessToken);
            oAuth.setOauth_token_secret(TwitterFakeService::kAccessTokenSecret);
            oAuth.setScreen_name(TwitterFakeService::kScreenName);
            oAuth.setOauth_token_authorized(signedIn);
            break;
        }
        case ImageServiceType::Flickr:
            if (signedIn) {
                defaults.setObject(fnd::Value(FlickrFakeService::kToken), kFlickrAuthTokenKey);
                defaults.setObject(fnd::Value(FlickrFakeService::kUserName), kFlickrUserNameKey);
            } else {
                manager->flickrShareManager()->logoutFromFlickr();
            }
            break;
        case ImageServiceType::Tumblr:
            if (signedIn) {
                defaults.setObject(fnd::Value(TumblrFakeService::kAccessToken), kTumblrAccessTokenKey);
                defaults.setObject(fnd::Value(TumblrFakeService::kAccessTokenSecret), kTumblrAccessTokenSecretKey);
                defaults.setObject(fnd::Value(fnd::Value::Array{tumblrBlog()}), kTumblrUserBlogsKey);
                defaults.setObject(fnd::Value(TumblrFakeService::kUserName), kTumblrUsernameKey);
                defaults.setObject(fnd::Value("Fan"), kTumblrSelectedBlogNameKey);
                defaults.setObject(fnd::Value(std::string(kTumblrBlog)), kTumblrSelectedBlogAddressKey);
                defaults.setInteger(0, kTumblrSelectedBlogIndexKey);
                manager->tumblrShareManager()->loadUserData();
            } else {
                manager->tumblrShareManager()->logoutWithLoginAgain(false);
            }
            break;
        case ImageServiceType::Facebook: break;
        }
    }

    // The caption form up now, when it is of that service.
    std::shared_ptr<ImageServicePreUploadingViewController> formOf(ImageServiceType type)
    {
        settle();
        auto form = manager->imageServicePreUploadingViewController();
        return form && form->imageServiceType() == type ? form : nullptr;
    }

    void closeSignInScreen()
    {
        settle();  // its presentation has ended
        if (auto presented = root->presentedViewController())
            presented->dismissViewController(false);
        settle();
    }

    // The form's Upload, once its fade has ended.
    void pressUpload()
    {
        ASSERT_TRUE(driver.tap(driver.findByTitle("Upload")));
        driver.advance(1);
    }

    static TwitterFakeService* twitterService;
    static FlickrFakeService* flickrService;
    static TumblrFakeService* tumblrService;
    TestNetwork network;
};

TwitterFakeService* ServiceRunsTestBase::twitterService = nullptr;
FlickrFakeService* ServiceRunsTestBase::flickrService = nullptr;
TumblrFakeService* ServiceRunsTestBase::tumblrService = nullptr;

class ServiceRunsTest : public ServiceRunsTestBase {};

TEST_F(ServiceRunsTest, OfflineOnlyTheNoConnectionAlertAndTheServiceManagerKeepsWhatItHad)
{
    network.set(TestNetwork::State::Offline);
    for (const Service& service : kServices) {
        SCOPED_TRACE(service.name);
        ServiceShareRun& holder = service.holder(*manager);
        const gfx::ImageRef kept = picture(8, 8);
        holder.setImage(kept);
        const size_t alertsBefore = ui::AlertView::shownCount();
        CompletionRecord record;

        (manager.get()->*service.run)(picture(40, 30), record.block());
        settle();

        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_EQ(driver.visibleAlert()->title(), "Network is not available");
        EXPECT_EQ(ui::AlertView::shownCount(), alertsBefore + 1) << "nothing but that alert";
        EXPECT_FALSE(manager->imageServicePreUploadingViewController());
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(holder.image(), kept);
        EXPECT_FALSE(holder.uploadBlock());
        EXPECT_FALSE(holder.completionBlock());
        EXPECT_FALSE(holder.postAuthorizationBlock());
        EXPECT_EQ(record.count(), 0u);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

// Signed in: the form at once; Upload shows "Uploading..." and hands the
// caption to the service, the form goes; the service manager calls the block.
// A second share shows the form again, with the caption of a failed upload.
TEST_F(ServiceRunsTest, SignedInTheFormComesAtOnceAndUploadGoesThroughTheServiceManager)
{
    for (const Service& service : kServices) {
        SCOPED_TRACE(service.name);
        ServiceShareRun& holder = service.holder(*manager);
        const gfx::ImageRef image = picture(40, 30);
        CompletionRecord record;

        (manager.get()->*service.run)(image, record.block());
        auto form = formOf(service.type);
        ASSERT_TRUE(form) << "the form comes at once";
        EXPECT_EQ(form->image(), image);
        EXPECT_EQ(bool(holder.postAuthorizationBlock()), service.keepsPostAuthorization);
        EXPECT_FALSE(root->presentedViewController()) << "no sign-in";

        // Each fake holds (or, Tumblr's, stalls) the upload so that the
        // waiting alert can be seen while it lasts.
        std::string caption = "a caption";
        switch (service.type) {
        case ImageServiceType::Twitter: twitterService->holdReplies(); break;
        case ImageServiceType::Flickr: caption = "slow"; break;
        default: tumblrService->failNextCall("stall"); break;
        }
        form->descriptionTextField()->setText(caption);
        pressUpload();
        EXPECT_FALSE(manager->imageServicePreUploadingViewController()) << "the form goes once the upload started";
        EXPECT_FALSE(form->view()->superview());
        ASSERT_TRUE(manager->hasWaitingAlert());
        EXPECT_EQ(manager->waitingAlert()->title(), "Uploading...");
        ASSERT_TRUE(manager->waitingAlertUploadProgressView());
        EXPECT_EQ(!manager->waitingAlertUploadProgressView()->isHidden(), service.uploadShowsProgress);
        if (service.type == ImageServiceType::Twitter) {
            ASSERT_TRUE(waitFor([&] { return twitterService->isHoldingAReply(); })) << twitterService->log();
            twitterService->releaseReplies();
        } else if (service.type == ImageServiceType::Flickr) {
            ASSERT_TRUE(waitFor([&] { return flickrService->isHoldingAReply(); })) << flickrService->log();
            flickrService->releaseReplies();
        }
        ASSERT_TRUE(
            waitFor([&] { return record.count() == 1 && !manager->hasWaitingAlert() && !alertMessage().empty(); }));
        const bool uploaded = service.type != ImageServiceType::Tumblr;
        EXPECT_EQ(record.calls()[0].success, uploaded) << alertMessage();
        EXPECT_EQ(record.calls()[0].onMainThread, service.completesOnMainThread);
        ui::AlertView::dismissAllWithoutCallbacks();

        CompletionRecord second;
        (manager.get()->*service.run)(image, second.block());
        form = formOf(service.type);
        ASSERT_TRUE(form) << "a second share shows the form again";
        const std::string expected = uploaded
            ? std::string(service.type == ImageServiceType::Twitter ? kTwitterImageShareSign : kGeneralImageShareSign)
            : caption;
        EXPECT_EQ(form->descriptionTextField()->text(), expected);
        manager->imageServicePreUploadingViewControllerDidFinish(*form);
    }
}

// A double click on the form's Upload (the second click 60 ms after the
// first, while the form fades out) starts one upload, and the service
// receives one; the next share's form uploads again, whether the first
// upload went through or failed. Each service holds (Tumblr: stalls) its
// first answer, so the "Uploading..." alert is still the only one a moment
// after the clicks.
TEST_F(ServiceRunsTest, ADoubleClickOnUploadUploadsOnceAndTheNextFormUploadsAgain)
{
    // What each fake received of the uploads so far.
    const auto uploadsReceived = [&](ImageServiceType type) -> size_t {
        switch (type) {
        case ImageServiceType::Twitter: return twitterService->requestsTo("/1/statuses/update.json").size();
        case ImageServiceType::Flickr: {
            const std::string log = flickrService->log();
            size_t count = 0;
            for (size_t at = log.find("POST /services/upload/"); at != std::string::npos;
                 at = log.find("POST /services/upload/", at + 1))
                ++count;
            return count;
        }
        default: return tumblrService->requestsTo(std::string("/v2/blog/") + kTumblrBlog + "/post").size();
        }
    };
    for (const Service& service : kServices) {
        SCOPED_TRACE(service.name);
        const size_t before = uploadsReceived(service.type);
        for (const bool held : {true, false}) {
            SCOPED_TRACE(held ? "the first share" : "the next share");
            CompletionRecord record;
            (manager.get()->*service.run)(picture(40, 30), record.block());
            auto form = formOf(service.type);
            ASSERT_TRUE(form);
            if (held) {
                switch (service.type) {
                case ImageServiceType::Twitter: twitterService->holdReplies(); break;
                case ImageServiceType::Flickr: form->descriptionTextField()->setText("slow"); break;
                default: tumblrService->failNextCall("stall"); break;
                }
            }
            const size_t alerts = ui::AlertView::shownCount();
            ASSERT_TRUE(testing_support::doubleClick(driver, driver.findByTitle("Upload")));
            driver.advance(1);
            if (held) {
                EXPECT_EQ(ui::AlertView::shownCount(), alerts + 1) << "one \"Uploading...\" alert: one upload";
            }
            if (held && service.type == ImageServiceType::Twitter) {
                ASSERT_TRUE(waitFor([&] { return twitterService->isHoldingAReply(); })) << twitterService->log();
                twitterService->releaseReplies();
            } else if (held && service.type == ImageServiceType::Flickr) {
                ASSERT_TRUE(waitFor([&] { return flickrService->isHoldingAReply(); })) << flickrService->log();
                flickrService->releaseReplies();
            }
            ASSERT_TRUE(waitFor([&] { return record.count() == 1 && !manager->hasWaitingAlert(); }));
            EXPECT_EQ(record.calls()[0].success, !held || service.type != ImageServiceType::Tumblr) << alertMessage();
            ui::AlertView::dismissAllWithoutCallbacks();
        }
        EXPECT_EQ(uploadsReceived(service.type), before + 2) << "one upload a share";
    }
}

// The caption field edits as on a desktop: select all, then typing, leaves
// only the typed words, which are what the service receives.
TEST_F(ServiceRunsTest, SelectAllThenTypingSendsOnlyTheTypedCaption)
{
    const std::string typed = "Mountain trail";
    for (const Service& service : kServices) {
        SCOPED_TRACE(service.name);
        CompletionRecord record;
        (manager.get()->*service.run)(picture(40, 30), record.block());
        auto form = formOf(service.type);
        ASSERT_TRUE(form);
        ui::TextField* caption = form->descriptionTextField();
        ASSERT_FALSE(caption->text().empty()) << "the default caption, or the one a failed upload kept";
        ASSERT_TRUE(driver.tap(caption));
        driver.pressKey(ui::KeyPress{"A", false, true});
        driver.type(typed);
        pressUpload();
        ASSERT_TRUE(waitFor([&] { return record.count() == 1 && !manager->hasWaitingAlert(); }));
        EXPECT_TRUE(record.calls()[0].success) << alertMessage();
        if (service.type == ImageServiceType::Twitter) {
            // The image host's message is the caption; the status joins the
            // photo's link to it.
            EXPECT_NE(twitterService->uploadBody().find("name=\"message\"\r\n\r\n" + typed + "\r\n"), std::string::npos)
                << twitterService->log();
            const auto updates = twitterService->requestsTo("/1/statuses/update.json");
            ASSERT_FALSE(updates.empty()) << twitterService->log();
            EXPECT_EQ(updates.back().body, "status=Mountain%20trail%20http%3A%2F%2Fpic.kestrova.test%2Fp%2F1");
        } else if (service.type == ImageServiceType::Flickr) {
            EXPECT_NE(flickrService->uploadBody().find("name=\"title\"\r\n\r\n" + typed + "\r\n"), std::string::npos)
                << flickrService->uploadFields();
        } else {
            const auto posts = tumblrService->requestsTo(std::string("/v2/blog/") + kTumblrBlog + "/post");
            ASSERT_FALSE(posts.empty()) << tumblrService->log();
            EXPECT_EQ(posts.back().fields.at("caption"), typed);
        }
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(ServiceRunsTest, WithTheSystemSheetTwitterShowsItWithTheImageAndNeverTheForm)
{
    svc::setClassExistsOverrideForTesting([](std::string_view name) { return name == "SLComposeViewController"; });
    bool hasAccount = true;
    svc::ComposeViewController::setServiceForTesting(
        {[&](svc::ComposeServiceType) { return hasAccount; },
         [](svc::ComposeServiceType type) { return std::make_shared<svc::ComposeViewController>(type); }});
    const gfx::ImageRef image = picture(40, 30);
    CompletionRecord record;

    manager->uploadImageToTwitter(image, record.block());
    settle();
    auto sheet = std::dynamic_pointer_cast<svc::ComposeViewController>(root->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->serviceType(), svc::ComposeServiceType::Twitter);
    EXPECT_EQ(sheet->initialText(), "(taken with #Kestrova)");
    EXPECT_EQ(sheet->images(), std::vector<gfx::ImageRef>{image});
    EXPECT_FALSE(manager->imageServicePreUploadingViewController());
    sheet->finish(svc::ComposeViewControllerResult::Done);
    sheet->dismissViewController(false);
    settle();
    EXPECT_EQ(record.count(), 0u) << "the sheet does the rest";

    hasAccount = false;
    manager->uploadImageToTwitter(image, record.block());
    settle();
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Please login to Twitter in Settings app first.");
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(manager->imageServicePreUploadingViewController());
}

// likeAppOnTwitter and tweetMessage: the Twitter manager loses the image and
// blocks of an earlier run; signed in, the editor opens at once with the
// text; with the system sheet the text goes there.
TEST_F(ServiceRunsTest, MessageRunsClearTheTwitterManagerAndOpenTheEditor)
{
    const auto& twitter = manager->twitterShareManager();
    const struct {
        const char* name;
        std::function<void()> run;
        std::string text;
    } cases[] = {
        {"like", [&] { manager->likeAppOnTwitter(); }, manager->defaultTwitterMessage()},
        {"tweet", [&] { manager->tweetMessage("Preset code 7Q"); }, "Preset code 7Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->uploadImageToTwitter(picture(40, 30), [](VTShareManager&, bool) {});
        auto form = formOf(ImageServiceType::Twitter);
        ASSERT_TRUE(form);
        manager->imageServicePreUploadingViewControllerDidFinish(*form);

        c.run();
        settle();
        EXPECT_FALSE(twitter->image());
        EXPECT_FALSE(twitter->uploadBlock());
        EXPECT_FALSE(twitter->completionBlock());
        EXPECT_FALSE(twitter->postAuthorizationBlock()) << "the follow-up clears itself";
        ASSERT_TRUE(twitter->likePreUploadingViewController());
        EXPECT_EQ(twitter->likePreUploadingViewController()->message(), c.text);
        ASSERT_TRUE(driver.tap(driver.findByTitle("Cancel")));
        ASSERT_TRUE(waitFor([&] { return !root->presentedViewController(); }));
    }

    svc::setClassExistsOverrideForTesting([](std::string_view name) { return name == "SLComposeViewController"; });
    svc::ComposeViewController::setServiceForTesting(
        {[](svc::ComposeServiceType) { return true; },
         [](svc::ComposeServiceType type) { return std::make_shared<svc::ComposeViewController>(type); }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        settle();
        auto sheet = std::dynamic_pointer_cast<svc::ComposeViewController>(root->presentedViewController());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->initialText(), c.text);
        EXPECT_TRUE(sheet->images().empty());
        sheet->dismissViewController(false);
        settle();
    }
}

// Signed out, the run signs in first: the form comes only once the service
// manager's sign-in has ended (which runs its follow-up). Shows the sign-in
// pages in web views.
class ServiceRunSignInTest : public ServiceRunsTestBase {};

TEST_F(ServiceRunSignInTest, SignedOutTheSignInComesFirstThenTheForm)
{
    // Whether the service's sign-in screen is up, and its successful end as
    // the service manager reaches it (the sign-ins themselves are the
    // managers' suites').
    const auto twitter = manager->twitterShareManager();
    const auto flickr = manager->flickrShareManager();
    const auto tumblr = manager->tumblrShareManager();
    const struct {
        const Service& service;
        std::function<bool()> signInShown;
        std::function<void()> signInEnds;
    } cases[] = {
        {kServices[0], [&] { return twitter->twitterLoginPopup() && root->presentedViewController(); },
         [&] {
             setSignedIn(ImageServiceType::Twitter, true);
             twitter->twitterLoginPopupDidAuthorize(*twitter->twitterLoginPopup());
         }},
        {kServices[1], [&] { return flickr->flickrAuthViewController() && root->presentedViewController(); },
         [&] {
             flickr->viewControllerDidFinish(*flickr->flickrAuthViewController());
             closeSignInScreen();
             setSignedIn(ImageServiceType::Flickr, true);
             flickr->evaluatePostAuthorizationBlock();
         }},
        {kServices[2], [&] { return tumblr->authorizationViewController() && root->presentedViewController(); },
         [&] {
             settle();
             tumblr->authorizationViewController()->onCancelButtonTouch();
             closeSignInScreen();
             setSignedIn(ImageServiceType::Tumblr, true);
             tumblr->evaluatePostAuthorizationBlock();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service.name);
        setSignedIn(c.service.type, false);
        ServiceShareRun& holder = c.service.holder(*manager);
        CompletionRecord record;

        (manager.get()->*c.service.run)(picture(40, 30), record.block());
        ASSERT_TRUE(waitFor(c.signInShown)) << "the sign-in first";
        EXPECT_FALSE(manager->imageServicePreUploadingViewController());
        c.signInEnds();
        settle();
        auto form = formOf(c.service.type);
        ASSERT_TRUE(form) << "then the form";
        EXPECT_EQ(bool(holder.postAuthorizationBlock()), c.service.keepsPostAuthorization);
        manager->imageServicePreUploadingViewControllerDidFinish(*form);
        closeSignInScreen();
    }

    // A message run signed out: the sign-in, then the editor with the text.
    setSignedIn(ImageServiceType::Twitter, false);
    manager->tweetMessage("after the sign-in");
    ASSERT_TRUE(waitFor(cases[0].signInShown));
    EXPECT_FALSE(twitter->likePreUploadingViewController());
    cases[0].signInEnds();
    settle();
    ASSERT_TRUE(twitter->likePreUploadingViewController());
    EXPECT_EQ(twitter->likePreUploadingViewController()->message(), "after the sign-in");
    EXPECT_FALSE(twitter->postAuthorizationBlock());
}

// Tumblr's form signs out and at once in again; the run's kept follow-up
// brings the form back once that sign-in has ended.
TEST_F(ServiceRunSignInTest, TumblrsFormSignsOutAndTheNextSignInBringsTheFormBack)
{
    const auto tumblr = manager->tumblrShareManager();
    const size_t tokenRequests = tumblrService->requestsTo("/oauth/request_token").size();
    manager->uploadImageToTumblr(picture(40, 30), {});
    auto form = formOf(ImageServiceType::Tumblr);
    ASSERT_TRUE(form);
    EXPECT_EQ(manager->imageServicePreUploadingUserNameForService(ImageServiceType::Tumblr, *form),
              TumblrFakeService::kUserName);

    ASSERT_TRUE(driver.tap(driver.findByTitle("Log Out")));
    driver.advance(1);
    EXPECT_FALSE(manager->imageServicePreUploadingViewController());
    EXPECT_FALSE(tumblr->isAuthorized());
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey(kTumblrAccessTokenKey).isNull());
    ASSERT_TRUE(waitFor([&] {
        return tumblrService->requestsTo("/oauth/request_token").size() == tokenRequests + 1 &&
            tumblr->authorizationViewController();
    })) << "a new sign-in";

    settle();
    tumblr->authorizationViewController()->onCancelButtonTouch();
    closeSignInScreen();
    setSignedIn(ImageServiceType::Tumblr, true);
    tumblr->evaluatePostAuthorizationBlock();
    EXPECT_TRUE(formOf(ImageServiceType::Tumblr));
}

}  // namespace
