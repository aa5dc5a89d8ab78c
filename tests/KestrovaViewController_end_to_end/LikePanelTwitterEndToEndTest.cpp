// The recommendation panel's Twitter button while signed in: the message
// editor comes up with the application's default tweet, and the text as the
// user edited it reaches the loopback fake as the status.

#include "ServiceShareTest.h"
#include "SignedInTwitter.h"

#include "ShareManager/UI/LikePreUploadingViewController.h"

#include "webclient/OCURLEncodingAdditions.h"

#include "uikit/TextView.h"

namespace {

using testing_support::TwitterFakeService;

class LikePanelTwitterEndToEndTest : public kestrova_test::ServiceShareTest {};

TEST_F(LikePanelTwitterEndToEndTest, TheEditedTextIsTheStatus)
{
    const auto service = TwitterFakeService::start();
    const std::shared_ptr<VTTwitterShareManager> twitter = kestrova_test::signInTwitterAsTheFakeUser();

    const auto editor = tweetFromRecommend(*twitter);
    ASSERT_TRUE(editor) << "the message editor";
    settle();
    EXPECT_EQ(editor->editedMessage(), VTShareManager::defaultManager()->defaultTwitterMessage());
    const std::string edited = "Editing my photos with this: " + editor->editedMessage();
    editor->descriptionTextView()->setText(edited);
    ASSERT_TRUE(driver.tap(editor->postButton()));

    // A tweet that goes out shows nothing; following the product's account
    // is the worker's last step.
    ASSERT_TRUE(waitInRealTime([&] { return !service->requestsTo(std::string(kTwitterFollowPath)).empty(); }))
        << service->log();
    EXPECT_FALSE(twitter->likePreUploadingViewController()) << "the editor is let go";
    // Its slide out ends the share manager's closing of it: a case that left
    // it half way would leave the manager refusing every later editor.
    EXPECT_TRUE(waitInRealTime([&] { return !screen->presentedViewController(); })) << "the editor's screen is gone";
    const auto updates = service->requestsTo("/1/statuses/update.json");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].status, 200);
    EXPECT_EQ(updates[0].body, "status=" + encodedURLParameterString(edited));
}

}  // namespace
