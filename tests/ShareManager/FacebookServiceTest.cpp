// The Facebook posts end to end: the application's client against the fake
// service over TLS, signed in from the token cache.

#include "FacebookShareTestSupport.h"

#include "ShareManager/UI/LikePreUploadingViewController.h"

#include "support/DoubleClick.h"
#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/RequestFaults.h"

#include "foundation/Paths.h"
#include "foundation/Settings.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using facebook_share_test::FacebookServiceTest;
using testing_support::FacebookFakeService;

constexpr const char* kJSONType = "text/javascript; charset=UTF-8";

// A PNG's width from its header, 0 for anything else.
uint32_t pngWidth(const fnd::Data& data)
{
    if (data.size() < 24 || data[1] != 'P' || data[2] != 'N' || data[3] != 'G')
        return 0;
    return uint32_t(data[16]) << 24 | uint32_t(data[17]) << 16 | uint32_t(data[18]) << 8 | uint32_t(data[19]);
}

std::string partText(const FacebookFakeService::Request& request, const std::string& name)
{
    for (const FacebookFakeService::Part& part : request.parts)
        if (part.name == name)
            return std::string(part.data.begin(), part.data.end());
    for (const auto& [key, value] : request.form)
        if (key == name)
            return value;
    return "<none>";
}

struct BadReply {
    const char* name;
    FacebookFakeService::Reply reply;
};

std::vector<BadReply> badReplies()
{
    return {
        {"500", {.status = 500, .contentType = kJSONType, .body = R"({"error": {"message": "down", "code": 1}})"}},
        {"4xx with an error object",
         {.status = 400,
          .contentType = kJSONType,
          .body = R"({"error": {"message": "Invalid parameter", "type": "OAuthException", "code": 100}})"}},
        {"malformed JSON", {.status = 200, .contentType = kJSONType, .body = R"({"id": "30)"}},
        {"cut short", {.status = 200, .contentType = kJSONType, .body = R"({"id": "300001"})", .cutAfter = 5}},
        {"huge body", {.status = 200, .contentType = kJSONType, .body = std::string(size_t(4) << 20, 'x')}},
        {"reset", {.status = 200, .contentType = kJSONType, .body = R"({"id": "300001"})", .resetAfter = 5}},
    };
}

class FacebookPostTest : public FacebookServiceTest {
protected:
    // The caption form of a Facebook upload of the photo, once it is up.
    std::shared_ptr<ImageServicePreUploadingViewController> captionForm(gfx::ImageRef photo)
    {
        manager->uploadImageToFacebook(std::move(photo), [](VTShareManager&, bool) {});
        EXPECT_TRUE(waitFor([&] { return manager->imageServicePreUploadingViewController() != nullptr; }))
            << service->log();
        settle();  // the form has faded in
        return manager->imageServicePreUploadingViewController();
    }
    // The message editor of a like, once it has slid in.
    std::shared_ptr<LikePreUploadingViewController> likeEditor()
    {
        manager->likeAppOnFacebook();
        EXPECT_TRUE(waitFor([&] { return facebook()->likePreUploadingViewController() != nullptr; })) << service->log();
        settle();  // the editor has slid in
        return facebook()->likePreUploadingViewController();
    }
    std::string alertMessage() const { return driver.visibleAlert() ? driver.visibleAlert()->message() : "none"; }

    testing_support::LogCapture logs;
};

TEST_F(FacebookPostTest, PhotoUploadWithTheFormReachesTheServiceAtTheChosenSize)
{
    auto chooser = std::make_shared<ui::ViewController>();
    root->presentModalViewController(chooser, false);
    settle();
    auto form = captionForm(picture(3000, 2000));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->userNameLabel()->text(), "Test User");
    EXPECT_EQ(form->view()->superview(), chooser->view().get());
    ASSERT_EQ(form->resolution3Button()->currentTitle(), "640 x 426");
    ASSERT_TRUE(driver.tap(form->resolution3Button()));
    form->descriptionTextField()->setText("Evening light");
    ASSERT_TRUE(tapTitled("Upload"));

    ASSERT_TRUE(waitForAlert("Success!")) << service->log();
    EXPECT_EQ(alertMessage(), "Photo was uploaded to Facebook.");
    const auto uploads = service->requestsTo(FacebookFakeService::kGraphName, "/me/photos");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    fnd::Data picturePart;
    for (const auto& part : uploads[0].parts)
        if (part.name == "picture")
            picturePart = part.data;
    EXPECT_EQ(pngWidth(picturePart), 640u);
    EXPECT_EQ(partText(uploads[0], "caption"), "Evening light");
    EXPECT_FALSE(logs.contains(session_test::kToken)) << logs.text();
}

// A double click on the form's Upload (the second click 60 ms after the
// first, while the form fades out) sends one photo; the next share's form
// sends again. The service holds its first answer, so the "Uploading..."
// alert is still the only one a moment after the clicks.
TEST_F(FacebookPostTest, ADoubleClickOnUploadSendsOnePhotoAndTheNextFormSendsAgain)
{
    service->holdReplies(FacebookFakeService::kGraphName, "/me/photos");
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "the first share" : "the next share");
        auto form = captionForm(picture(300, 200));
        ASSERT_TRUE(form);
        const size_t alerts = ui::AlertView::shownCount();
        ASSERT_TRUE(testing_support::doubleClick(driver, driver.findByTitle("Upload")));
        driver.advance(1);
        if (held) {
            ASSERT_TRUE(waitFor([&] {
                return service->heldReplies(FacebookFakeService::kGraphName, "/me/photos") == 1;
            })) << service->log();
            EXPECT_EQ(ui::AlertView::shownCount(), alerts + 1) << "one \"Uploading...\" alert: one upload";
            service->releaseReplies(FacebookFakeService::kGraphName, "/me/photos");
        }
        ASSERT_TRUE(waitForAlert("Success!")) << service->log();
        EXPECT_EQ(service->requestsTo(FacebookFakeService::kGraphName, "/me/photos").size(), held ? 1u : 2u);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(FacebookPostTest, BadPhotoRepliesSayTheUploadFailedAndKeepTheCaption)
{
    std::string lastCaption = "Photo processed with Kestrova App";
    for (const BadReply& bad : badReplies()) {
        SCOPED_TRACE(bad.name);
        service->script(FacebookFakeService::kGraphName, "/me/photos", bad.reply);
        auto form = captionForm(picture(300, 200));
        ASSERT_TRUE(form);
        EXPECT_EQ(form->descriptionTextField()->text(), lastCaption);
        lastCaption = std::string("Caption after ") + bad.name;
        form->descriptionTextField()->setText(lastCaption);
        ASSERT_TRUE(tapTitled("Upload"));
        ASSERT_TRUE(waitForAlert("Error")) << service->log();
        EXPECT_EQ(alertMessage(), "An error occurred while trying to upload image to Facebook. Please try again later");
        EXPECT_EQ(ui::AlertView::shownCount(), 1u);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    // The application keeps working: the next upload goes out.
    service->script(FacebookFakeService::kGraphName, "/me/photos", {});
    auto form = captionForm(picture(300, 200));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->descriptionTextField()->text(), lastCaption);
    ASSERT_TRUE(tapTitled("Upload"));
    ASSERT_TRUE(waitForAlert("Success!")) << service->log();
    EXPECT_FALSE(logs.contains(session_test::kToken)) << logs.text();
    // The failures' lines name the upload's host and path, never what the user wrote.
    EXPECT_TRUE(logs.contains("Facebook request failed: " + service->authority(FacebookFakeService::kGraphName) +
                              " /me/photos: "))
        << logs.text();
    EXPECT_FALSE(logs.contains("Caption after")) << logs.text();
    EXPECT_FALSE(logs.contains("caption=")) << logs.text();
}

TEST_F(FacebookPostTest, BadFeedRepliesBringTheEditorBackWithTheText)
{
    for (const BadReply& bad : badReplies()) {
        SCOPED_TRACE(bad.name);
        service->script(FacebookFakeService::kGraphName, "/me/feed", bad.reply);
        auto editor = likeEditor();
        ASSERT_TRUE(editor);
        const std::string typed = std::string("Liked despite ") + bad.name;
        editor->descriptionTextView()->setText(typed);
        ASSERT_TRUE(driver.tap(editor->postButton()));
        ASSERT_TRUE(waitForAlert("Error")) << service->log();
        EXPECT_EQ(alertMessage(), "An error occurred while trying to post your message. Please try again later");
        ASSERT_TRUE(waitFor([&] {
            auto again = facebook()->likePreUploadingViewController();
            return again && again != editor && root->modalViewController() == again;
        }));
        EXPECT_EQ(facebook()->likePreUploadingViewController()->editedMessage(), typed);
        EXPECT_TRUE(openedURLs.empty());
        ui::AlertView::dismissAllWithoutCallbacks();
        facebook()->likePreUploadingViewController()->cancelButtonClick();
        ASSERT_TRUE(waitFor([&] { return !root->modalViewController(); }));
    }

    // A post that fails, then goes out when Post is pressed again: the like
    // page opens once.
    service->script(FacebookFakeService::kGraphName, "/me/feed", {.status = 500, .body = "{}"});
    auto editor = likeEditor();
    ASSERT_TRUE(editor);
    editor->descriptionTextView()->setText("Second time lucky");
    ASSERT_TRUE(driver.tap(editor->postButton()));
    ASSERT_TRUE(waitForAlert("Error"));
    ui::AlertView::dismissAllWithoutCallbacks();
    service->script(FacebookFakeService::kGraphName, "/me/feed", {});
    ASSERT_TRUE(waitFor([&] { return root->modalViewController() == facebook()->likePreUploadingViewController(); }));
    settle();  // the editor has slid in again
    auto again = facebook()->likePreUploadingViewController();
    ASSERT_TRUE(again);
    ASSERT_TRUE(driver.tap(again->postButton()));
    ASSERT_TRUE(waitFor([&] { return !openedURLs.empty(); })) << service->log();
    EXPECT_EQ(openedURLs, std::vector<std::string>{facebook_share_test::kLikePageURL});
    const auto posts = service->requestsTo(FacebookFakeService::kGraphName, "/me/feed");
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(partText(posts.back(), "message"), "Second time lucky");
    EXPECT_EQ(partText(posts.back(), "link"), facebook_share_test::kStoreURL);
    EXPECT_FALSE(logs.contains(session_test::kToken)) << logs.text();
}

// The account's "me" call failing in each way a service fails: the user
// hears the account could not be reached (no form with an empty name), and
// the log names the host, the path and the cause once, without the token.
TEST_F(FacebookPostTest, AFailedAccountCallIsToldAndLoggedWithItsHostPathAndCause)
{
    using enum testing_support::RequestFault;
    const testing_support::RequestFaultCase cases[] = {
        {"unreachable host", Unreachable, "(NSURLErrorDomain -1003"},
        {"refused connection", Refused, "(NSURLErrorDomain -1004"},
        {"a reply that stops mid-body", CutMidBody, "(NSURLErrorDomain -1005"},
        {"HTTP 500", ServerError, "HTTP status 500"},
        {"a reply that is not JSON", Unreadable, "the reply is not JSON"},
    };
    const std::string settingsPath =
        fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), fnd::Settings::kFileName);
    std::ifstream written(settingsPath);
    const std::string fakesSettings((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    const testing_support::RefusingLoopbackPort refusing;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string host = service->authority(FacebookFakeService::kGraphName);
        if (c.fault == Unreachable)
            host = "unreachable.fb.test";  // a name the fake's resolver does not know
        if (c.fault == Refused)
            host = "127.0.0.1:" + std::to_string(refusing.port());
        // The later line wins.
        testing_support::writeSettingsFile(fakesSettings + "facebook_graph_host = " + host + "\n");
        if (c.fault == CutMidBody)
            service->script(
                FacebookFakeService::kGraphName, "/me",
                {.contentType = kJSONType, .body = R"({"id": "100001", "name": "Test User"})", .cutAfter = 5});
        if (c.fault == ServerError)
            service->script(FacebookFakeService::kGraphName, "/me",
                            {.status = 500, .contentType = kJSONType, .body = R"({"error": {"message": "down"}})"});
        if (c.fault == Unreadable)
            service->script(FacebookFakeService::kGraphName, "/me",
                            {.status = 200, .contentType = "text/html", .body = "<html>Service Unavailable</html>"});
        testing_support::LogCapture log;
        manager->uploadImageToFacebook(picture(300, 200), [](VTShareManager&, bool) {});
        ASSERT_TRUE(waitForAlert("Error")) << service->log();
        EXPECT_EQ(alertMessage(),
                  "An error occurred while trying to connect to your Facebook account. Please try again later");
        settle();
        EXPECT_FALSE(manager->imageServicePreUploadingViewController()) << "no form with an empty name";
        EXPECT_EQ(log.count("Facebook request failed: "), 1u) << log.text();
        EXPECT_TRUE(log.contains("Facebook request failed: " + host + " /me: ")) << log.text();
        EXPECT_TRUE(log.contains(c.cause)) << log.text();
        EXPECT_FALSE(log.contains(session_test::kToken)) << log.text();
        EXPECT_FALSE(log.contains("access_token")) << log.text();
        ui::AlertView::dismissAllWithoutCallbacks();
        service->script(FacebookFakeService::kGraphName, "/me", {});
    }
    // Reached again, the account has its name.
    testing_support::writeSettingsFile(fakesSettings);
    auto form = captionForm(picture(300, 200));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->userNameLabel()->text(), "Test User");
}

}  // namespace
