// The Facebook operations' branches over a scripted client: consent, the
// network check, sign-in, the photo upload, message posts and sign-out.

#include "FacebookShareTestSupport.h"

#include "ShareManager/UI/LikePreUploadingViewController.h"

#include "foundation/NotificationCenter.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using facebook_share_test::FacebookShareTest;
using facebook_share_test::ScriptedFacebookClient;
using facebook_share_test::SystemComposeClass;
using facebook_share_test::textParameter;
using Open = ScriptedFacebookClient::Open;
using Strings = std::vector<std::string>;

constexpr const char* kLoginError =
    "Error / An error occurred while trying to connect to your Facebook account. Please try again later";
constexpr const char* kUploadError = "Error / An error occurred while trying to upload image to Facebook. Please try "
                                     "again later";
constexpr const char* kUploaded = "Success! / Photo was uploaded to Facebook.";
constexpr const char* kPostError =
    "Error / An error occurred while trying to post your message. Please try again later";

class FacebookShareManagerTest : public FacebookShareTest {
protected:
    // Posts through the editor now on screen, with its text replaced.
    void postInEditor(const std::string& text)
    {
        auto editor = facebook()->likePreUploadingViewController();
        ASSERT_TRUE(editor);
        settle();
        editor->descriptionTextView()->setText(text);
        ASSERT_TRUE(driver.tap(editor->postButton()));
        settle();
    }
};

TEST_F(FacebookShareManagerTest, TheManagerGivesTheClientTheProductsIdentifier)
{
    testing_support::writeSettingsFile("facebook_app_id = 350685531728\n");
    VTFacebookShareManager made(client);
    EXPECT_EQ(client->defaultAppID, "350685531728");
}

TEST_F(FacebookShareManagerTest, ConsentIsDueUnlessRefusedForGoodOrTheSystemHasAnAccount)
{
    struct Case {
        const char* name;
        std::optional<bool> stored;  // nothing: no value under the key
        bool systemAccount;
        bool due;
    } cases[] = {
        {"absent", std::nullopt, false, true},
        {"YES", true, false, true},
        {"NO", false, false, false},
        {"system account", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            fnd::UserDefaults::standard().setBool(*c.stored, kShowVorteskaAlert);
        else
            fnd::UserDefaults::standard().removeObjectForKey(kShowVorteskaAlert);
        std::optional<SystemComposeClass> system;
        if (c.systemAccount)
            system.emplace(true);
        EXPECT_EQ(manager->shouldShowVorteskaFacebokAlert(), c.due);
    }
}

TEST_F(FacebookShareManagerTest, DenyPostsTheNotificationAndRunsNothingOkRunsTheWork)
{
    int denials = 0;
    fnd::ObservationToken observation =
        fnd::NotificationCenter::defaultCenter().observe(std::string(kVTShareManagerDenyFBAuthorizationNotification),
                                                         nullptr, [&](const fnd::Notification&) { ++denials; });
    manager->resetVorteskaFacebookAlert();
    EXPECT_TRUE(manager->shouldShowVorteskaFacebokAlert());

    manager->likeAppOnFacebook();
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Info");
    ASSERT_TRUE(driver.pressAlertButton("Deny"));
    EXPECT_EQ(denials, 1);
    EXPECT_TRUE(client->calls.empty());
    EXPECT_TRUE(manager->shouldShowVorteskaFacebokAlert());

    manager->likeAppOnFacebook();
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    EXPECT_EQ(denials, 1);
    EXPECT_EQ(client->calls, (Strings{"read user_about_me", "me", "sheet"}));
    EXPECT_FALSE(manager->shouldShowVorteskaFacebokAlert());
}

TEST_F(FacebookShareManagerTest, OfflineEachOperationShowsOnlyTheNetworkAlert)
{
    network.set(share_test::TestNetwork::State::Offline);
    const std::function<void()> operations[] = {
        [&] { manager->uploadImageToFacebook(picture(300, 200), nullptr); },
        [&] { manager->likeAppOnFacebook(); },
        [&] { manager->postPresetCodeToFacebook("ABC123"); },
    };
    for (const auto& operation : operations) {
        operation();
        EXPECT_EQ(topAlert(), "Network is not available / Please, try again later");
        EXPECT_EQ(ui::AlertView::shownCount(), 1u);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    EXPECT_TRUE(client->calls.empty());
    EXPECT_FALSE(manager->imageServicePreUploadingViewController());
}

TEST_F(FacebookShareManagerTest, LoginReadsTheUserAndStoresTheName)
{
    struct Case {
        const char* name;
        Open opens;
        bool meFails;
        std::optional<std::string> meName;
        Strings calls;
        Strings answers;
        std::string storedName;
        const char* alert;
    } cases[] = {
        {"signed in", Open::Yes, false, "Ada Lovelace", {"read user_about_me", "me"}, {"YES"}, "Ada Lovelace", "none"},
        // The account could not be reached: said so, and nothing follows.
        {"name unread",
         Open::Yes,
         true,
         "Ada Lovelace",
         {"read user_about_me", "me"},
         {"NO"},
         "Earlier Name",
         kLoginError},
        {"a reply without a name",
         Open::Yes,
         false,
         std::nullopt,
         {"read user_about_me", "me"},
         {"NO"},
         "Earlier Name",
         kLoginError},
        {"refused", Open::No, false, "Ada Lovelace", {"read user_about_me"}, {}, "Earlier Name", kLoginError},
        {"stopped by the user",
         Open::Stopped,
         false,
         "Ada Lovelace",
         {"read user_about_me"},
         {},
         "Earlier Name",
         "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::UserDefaults::standard().setObject(fnd::Value("Earlier Name"), kVTFacebookUserNameKey);
        client->calls.clear();
        client->readOpens = c.opens;
        client->meFails = c.meFails;
        client->meName = c.meName;
        Strings answers;
        facebook()->loginToFacebook([&](bool signedIn) { answers.push_back(signedIn ? "YES" : "NO"); });
        EXPECT_EQ(client->calls, c.calls);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(facebook()->userName(), c.storedName);
        EXPECT_EQ(topAlert(), c.alert);
        EXPECT_LE(ui::AlertView::shownCount(), 1u);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(FacebookShareManagerTest, ImagePostShowsTheFormAfterSignInUnlessOneIsUp)
{
    bool called = false;
    manager->uploadImageToFacebook(picture(300, 200), [&](VTShareManager&, bool) { called = true; });
    settle();
    EXPECT_EQ(client->calls, (Strings{"read user_about_me", "me", "sheet"}));
    auto form = manager->imageServicePreUploadingViewController();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->imageServiceType(), ImageServiceType::Facebook);
    EXPECT_EQ(form->userNameLabel()->text(), "Ada Lovelace");

    // With a form up, nothing happens at all.
    client->calls.clear();
    manager->uploadImageToFacebook(picture(300, 200), nullptr);
    EXPECT_TRUE(client->calls.empty());
    EXPECT_EQ(manager->imageServicePreUploadingViewController(), form);
    EXPECT_FALSE(called);
}

TEST_F(FacebookShareManagerTest, ImagePostGoesToTheSystemSheetWhenItShows)
{
    client->sheetShows = true;
    const gfx::ImageRef image = picture(300, 200);
    struct Case {
        FCNativeDialogResult result;
        bool facebookAvailable;
        const char* alert;
    } cases[] = {
        {FCNativeDialogResultSucceeded, true, kUploaded},
        {FCNativeDialogResultCancelled, true, "none"},
        {FCNativeDialogResultError, true, kUploadError},
        {FCNativeDialogResultError, false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + (c.facebookAvailable ? " available" : " unavailable"));
        SystemComposeClass system(c.facebookAvailable);
        client->sheets.clear();
        manager->uploadImageToFacebook(image, nullptr);
        ASSERT_EQ(client->sheets.size(), 1u);
        EXPECT_EQ(client->sheets[0].text, "Photo processed with Kestrova App");
        EXPECT_EQ(client->sheets[0].image, image);
        EXPECT_FALSE(client->sheets[0].url);
        EXPECT_FALSE(manager->imageServicePreUploadingViewController());
        client->sheets[0].handler(c.result,
                                  c.result == FCNativeDialogResultError
                                      ? std::optional<fnd::Error>(fnd::Error::make("test", 1, "failed"))
                                      : std::nullopt);
        EXPECT_EQ(topAlert(), c.alert);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(FacebookShareManagerTest, PhotoUploadAsksToPublishAndTellsHowItWent)
{
    struct Case {
        const char* name;
        Open publish;
        bool fails;
        Strings calls;
        const char* alert;
    } cases[] = {
        {"uploaded", Open::Yes, false, {"write photo_upload", "request me/photos"}, kUploaded},
        {"failed", Open::Yes, true, {"write photo_upload", "request me/photos"}, kUploadError},
        {"refused", Open::No, false, {"write photo_upload"}, kLoginError},
        {"stopped by the user", Open::Stopped, false, {"write photo_upload"}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->uploadImageToFacebook(picture(3000, 2000), nullptr);
        settle();
        auto form = manager->imageServicePreUploadingViewController();
        ASSERT_TRUE(form);
        client->calls.clear();
        client->requests.clear();
        client->writeOpens = c.publish;
        client->requestFails = {c.fails};
        ASSERT_TRUE(driver.tap(form->resolution3Button()));
        form->descriptionTextField()->setText("Evening light");
        ASSERT_TRUE(tapTitled("Upload"));

        EXPECT_EQ(client->calls, c.calls);
        EXPECT_EQ(topAlert(), c.alert);
        EXPECT_EQ(ui::AlertView::shownCount(), std::string(c.alert) == "none" ? 0u : 1u)
            << "the uploading alert has gone";
        EXPECT_FALSE(manager->imageServicePreUploadingViewController());
        EXPECT_FALSE(form->view()->superview());
        if (!client->requests.empty()) {
            EXPECT_EQ(client->timeouts[0], 30);
            EXPECT_EQ(client->requests[0].photo->size(), (gfx::Size{640, 426}));
            EXPECT_EQ(textParameter(client->requests[0], "caption"), "Evening light");
        }
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(FacebookShareManagerTest, UploadingAlertIsUpWhileThePermissionIsAsked)
{
    manager->uploadImageToFacebook(picture(300, 200), nullptr);
    settle();
    client->writeOpens = Open::Never;
    ASSERT_TRUE(tapTitled("Upload"));
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Uploading...");
    EXPECT_EQ(driver.visibleAlert()->numberOfButtons(), 0);
}

TEST_F(FacebookShareManagerTest, AFailedUploadsCaptionComesBackInTheNextForm)
{
    for (const char* caption : {"First try", "Second try"}) {
        manager->uploadImageToFacebook(picture(300, 200), nullptr);
        settle();
        auto form = manager->imageServicePreUploadingViewController();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->descriptionTextField()->text(),
                  std::string(caption) == "First try" ? "Photo processed with Kestrova App" : "First try");
        form->descriptionTextField()->setText(caption);
        client->requestFails = {std::string(caption) == "First try"};
        ASSERT_TRUE(tapTitled("Upload"));
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    manager->uploadImageToFacebook(picture(300, 200), nullptr);
    settle();
    ASSERT_TRUE(manager->imageServicePreUploadingViewController());
    EXPECT_EQ(manager->imageServicePreUploadingViewController()->descriptionTextField()->text(),
              "Photo processed with Kestrova App");
}

TEST_F(FacebookShareManagerTest, LikePostsTheDefaultMessageAndOpensTheLikePageAfterIt)
{
    manager->likeAppOnFacebook();
    settle();
    auto editor = facebook()->likePreUploadingViewController();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->serviceType(), 0);
    EXPECT_EQ(editor->descriptionTextView()->text(), "Great photo editing app Kestrova https://lumetra.example");
    EXPECT_TRUE(facebook()->isDisplayingDialog());

    // A second post while the editor is up is dropped.
    client->calls.clear();
    facebook()->postMessageWithUI("another");
    EXPECT_TRUE(client->calls.empty());
    EXPECT_EQ(facebook()->likePreUploadingViewController(), editor);

    postInEditor("I like it");
    EXPECT_EQ(client->calls, (Strings{"write publish_stream", "request me/feed"}));
    ASSERT_EQ(client->requests.size(), 1u);
    EXPECT_EQ(client->requests[0].httpMethod, "POST");
    EXPECT_EQ(textParameter(client->requests[0], "link"), "https://store.example/lumetra");
    EXPECT_EQ(textParameter(client->requests[0], "message"), "I like it");
    EXPECT_EQ(openedURLs, Strings{facebook_share_test::kLikePageURL});
    EXPECT_FALSE(facebook()->likePreUploadingViewController());
    EXPECT_FALSE(facebook()->isDisplayingDialog());
    EXPECT_FALSE(root->modalViewController());
}

TEST_F(FacebookShareManagerTest, ALikeThatIsCancelledOrRefusedOpensNothing)
{
    for (const char* ending : {"cancel", "refused", "sign-in stopped by the user"}) {
        SCOPED_TRACE(ending);
        manager->likeAppOnFacebook();
        settle();
        auto editor = facebook()->likePreUploadingViewController();
        ASSERT_TRUE(editor);
        if (std::string(ending) == "cancel") {
            ASSERT_TRUE(driver.tap(editor->cancelButton()));
            settle();
            EXPECT_FALSE(facebook()->likePreUploadingViewController());
        } else {
            const bool refused = std::string(ending) == "refused";
            client->writeOpens = refused ? Open::No : Open::Stopped;
            postInEditor("I like it");
            // Either way the editor comes back with the text; only a failure is told.
            EXPECT_EQ(topAlert(), refused ? kPostError : "none");
            ASSERT_TRUE(facebook()->likePreUploadingViewController());
            settle();
            EXPECT_EQ(facebook()->likePreUploadingViewController()->descriptionTextView()->text(), "I like it");
            client->writeOpens = Open::Yes;
            ASSERT_TRUE(facebook()->likePreUploadingViewController());
            facebook()->likePreUploadingViewController()->cancelButtonClick();
            settle();
        }
        EXPECT_TRUE(openedURLs.empty());
        EXPECT_FALSE(facebook()->isDisplayingDialog());
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(FacebookShareManagerTest, AFailedFeedPostBringsTheEditorBackWithTheText)
{
    manager->likeAppOnFacebook();
    client->requestFails = {true};
    postInEditor("My own words");
    EXPECT_EQ(topAlert(), kPostError);
    EXPECT_TRUE(openedURLs.empty());
    auto again = facebook()->likePreUploadingViewController();
    ASSERT_TRUE(again);
    settle();
    EXPECT_EQ(again->descriptionTextView()->text(), "My own words");
    EXPECT_EQ(root->modalViewController(), again);
    ui::AlertView::dismissAllWithoutCallbacks();

    ASSERT_TRUE(driver.tap(again->postButton()));
    settle();
    ASSERT_EQ(client->requests.size(), 2u);
    EXPECT_EQ(textParameter(client->requests[1], "message"), "My own words");
    EXPECT_EQ(textParameter(client->requests[1], "link"), "https://store.example/lumetra");
    EXPECT_EQ(openedURLs, Strings{facebook_share_test::kLikePageURL});
    EXPECT_FALSE(facebook()->likePreUploadingViewController());
}

TEST_F(FacebookShareManagerTest, PresetPostCarriesTheLinkParameters)
{
    manager->postPresetCodeToFacebook("C0FFEE");
    postInEditor("Sharing my Kestrova effect mix, check it on your pics: C0FFEE");
    ASSERT_EQ(client->requests.size(), 1u);
    const VTFacebookClient::Request& post = client->requests[0];
    EXPECT_EQ(post.graphPath, "me/feed");
    EXPECT_EQ(post.httpMethod, "POST");
    EXPECT_EQ(textParameter(post, "message"), "Sharing my Kestrova effect mix, check it on your pics: C0FFEE");
    EXPECT_EQ(textParameter(post, "name"), "Kestrova on iTunes");
    EXPECT_EQ(textParameter(post, "link"), "https://store.example/lumetra");
    EXPECT_EQ(textParameter(post, "caption"), "store.example");
    EXPECT_EQ(textParameter(post, "picture"), "https://content.example/appdata/lumetrax/fx_icon.png");
    EXPECT_EQ(textParameter(post, "accessToken"), "SCRIPTED-TOKEN-1");
    EXPECT_EQ(client->timeouts[0], 30);
    EXPECT_TRUE(openedURLs.empty());
}

TEST_F(FacebookShareManagerTest, FeedPostKeepsAGivenMessageAndIsAStatusUpdateWithoutParameters)
{
    FCRequestParameters withMessage;
    withMessage.set("message", std::string("kept"));
    int posted = 0;
    facebook()->postMessage(
        "typed", [&] { ++posted; }, withMessage);
    facebook()->postMessage("plain", [&] { ++posted; });
    EXPECT_EQ(client->calls,
              (Strings{"write publish_stream", "request me/feed", "write publish_stream", "request me/feed (status)"}));
    ASSERT_EQ(client->requests.size(), 2u);
    EXPECT_EQ(textParameter(client->requests[0], "message"), "kept");
    EXPECT_EQ(client->requests[1].kind, VTFacebookClient::RequestKind::StatusUpdate);
    EXPECT_EQ(client->requests[1].message, "plain");
    EXPECT_EQ(posted, 2);
}

TEST_F(FacebookShareManagerTest, MessagePostUsesTheSystemSheetWhenItShows)
{
    SystemComposeClass system(true);
    client->sheetShows = true;
    int posted = 0;
    FCRequestParameters parameters;
    parameters.set("link", std::string(facebook_share_test::kStoreURL));
    facebook()->postMessageWithUI(
        "hello", [&] { ++posted; }, parameters);
    ASSERT_EQ(client->sheets.size(), 1u);
    EXPECT_EQ(client->sheets[0].text, "hello");
    EXPECT_EQ(client->sheets[0].url, "https://store.example/lumetra");
    EXPECT_FALSE(facebook()->likePreUploadingViewController());
    EXPECT_TRUE(facebook()->isDisplayingDialog());
    client->sheets[0].handler(FCNativeDialogResultSucceeded, std::nullopt);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(facebook()->isDisplayingDialog());
    EXPECT_EQ(topAlert(), "none");
}

TEST_F(FacebookShareManagerTest, LogOutFromTheFormForgetsTheUserAndTheNextPostSignsInAgain)
{
    manager->uploadImageToFacebook(picture(300, 200), nullptr);
    settle();
    ASSERT_EQ(facebook()->userName(), "Ada Lovelace");
    ASSERT_TRUE(tapTitled("Log Out"));
    EXPECT_FALSE(manager->imageServicePreUploadingViewController());
    EXPECT_EQ(client->calls.back(), "close");
    EXPECT_EQ(client->token, "");
    EXPECT_EQ(facebook()->userName(), "");

    client->calls.clear();
    client->meName = "Grace Hopper";
    manager->uploadImageToFacebook(picture(300, 200), nullptr);
    settle();
    EXPECT_EQ(client->calls, (Strings{"read user_about_me", "me", "sheet"}));
    ASSERT_TRUE(manager->imageServicePreUploadingViewController());
    EXPECT_EQ(manager->imageServicePreUploadingViewController()->userNameLabel()->text(), "Grace Hopper");
}

TEST_F(FacebookShareManagerTest, DormantMessagePostTakesTheSystemClassIntoAccount)
{
    {
        SystemComposeClass system(false);
        manager->postMesasageToFacebook("hello");
        EXPECT_EQ(topAlert(), "Please login to Facebook in Settings app first. / ");
        EXPECT_TRUE(client->calls.empty());
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    {
        SystemComposeClass system(true);
        manager->postMesasageToFacebook("hello");
        settle();
        ASSERT_EQ(system.sheets.size(), 1u);
        EXPECT_EQ(system.sheets[0]->initialText(), "hello");
        EXPECT_EQ(root->modalViewController(), system.sheets[0]);
        root->dismissModalViewControllerAnimated(false);
        settle();
    }
    manager->postMesasageToFacebook("hello");
    settle();
    EXPECT_EQ(client->calls, (Strings{"read user_about_me", "me", "sheet"}));
    ASSERT_TRUE(facebook()->likePreUploadingViewController());
    EXPECT_EQ(facebook()->likePreUploadingViewController()->descriptionTextView()->text(), "hello");
    EXPECT_EQ(manager->defaultFacebookMessage(), "Great photo editing app Kestrova https://lumetra.example");
}

}  // namespace
