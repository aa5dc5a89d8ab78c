// A photo posted to Facebook by a user who is not signed in: the login
// dialog's page (from the fake service, in the dialog's web view) signs
// them in, then the caption form comes up with their name and the upload
// goes out.

#include "FacebookShareTestSupport.h"

#include "../facebook/FCDialogTestSupport.h"

#include "support/LogCapture.h"

namespace {

using testing_support::FacebookFakeService;

class FacebookSignInPostTest : public facebook_share_test::FacebookServiceTest {
protected:
    void useFacebookManager() override
    {
        FacebookServiceTest::useFacebookManager();
        // Signed out, and no browser to sign in with: the dialog it is.
        session_test::resetClientState();
        ui::Application::sharedApplication().unregisterURLScheme("https");
    }
};

TEST_F(FacebookSignInPostTest, TheLoginDialogSignsInThenTheFormUploads)
{
    testing_support::LogCapture logs;
    manager->uploadImageToFacebook(picture(1200, 800), [](VTShareManager&, bool) {});
    std::shared_ptr<FCLoginDialog> dialog;
    ASSERT_TRUE(waitFor([&] {
        dialog = VTFacebookSession::sharedSession().value()->loginDialog();
        return dialog && !dialog->webView().isLoading() &&
            dialog->webView().stringByEvaluatingJavaScriptFromString("document.readyState") == "complete";
    })) << service->log();
    EXPECT_FALSE(manager->imageServicePreUploadingViewController());
    ASSERT_TRUE(fc_dialog_test::tapPageElement(driver, dialog->webView(), "approve"))
        << dialog->webView().stringByEvaluatingJavaScriptFromString("document.body.innerText");

    ASSERT_TRUE(waitFor([&] { return manager->imageServicePreUploadingViewController() != nullptr; }))
        << service->log();
    settle();  // the form has faded in
    auto form = manager->imageServicePreUploadingViewController();
    EXPECT_EQ(facebook()->userName(), "Test User");
    EXPECT_EQ(form->userNameLabel()->text(), "Test User");
    ASSERT_TRUE(tapTitled("Upload"));
    ASSERT_TRUE(waitForAlert("Success!")) << service->log();
    const auto uploads = service->requestsTo(FacebookFakeService::kGraphName, "/me/photos");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_FALSE(logs.contains(FacebookFakeService::kDialogToken)) << logs.text();
}

}  // namespace
