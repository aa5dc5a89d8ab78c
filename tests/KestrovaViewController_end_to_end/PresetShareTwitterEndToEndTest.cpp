// The preset-share screen's Twitter button while signed in: the message
// editor comes up with the preset's code, and the text as the user edited it
// reaches the loopback fake as the status.

#include "PresetScreenTest.h"
#include "SignedInTwitter.h"

#include "Select-PP-Categories-Presets/PresetTransferTestSupport.h"
#include "Select-PP-Categories-Presets/PresetsShareViewController.h"
#include "ShareManager/ShareTestNetwork.h"
#include "ShareManager/UI/LikePreUploadingViewController.h"
#include "ShareManager/VTShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "support/RealTimeWait.h"
#include "support/loopback/FTPServer.h"
#include "support/loopback/TwitterFakeService.h"

#include "webclient/OCURLEncodingAdditions.h"

#include "uikit/TextView.h"

namespace {

using testing_support::TwitterFakeService;

class PresetShareTwitterEndToEndTest : public kestrova_test::PresetScreenTest {
protected:
    void TearDown() override
    {
        testing_support::writeSettingsFile("");
        PresetScreenTest::TearDown();
    }
    share_test::TestNetwork network;
    presets_test::BundleVersion version{"2.1.0"};
};

TEST_F(PresetShareTwitterEndToEndTest, TheEditedTextIsTheStatus)
{
    const auto twitterService = TwitterFakeService::start();
    const auto ftp = testing_support::FTPServer::start({"locked"});
    presets_test::usePresetAccount(*ftp, ftp->rootURL(), twitterService->settings());
    const std::shared_ptr<VTTwitterShareManager> twitter = kestrova_test::signInTwitterAsTheFakeUser();

    auto c = showMainScreen();
    c->beginPresetSharingWithCode(kestrova_test::makePreset("Warm", {{"Sepia"}}));
    ASSERT_TRUE(waitFor([&] { return c->presetShareVC() && c->presentedViewController() == c->presetShareVC(); }));
    const std::string code = c->presetShareVC()->tfPresetCode()->text();
    ASSERT_FALSE(code.empty());
    driver.advance(1);
    settle();

    ASSERT_TRUE(tapTitled("Twitter"));
    ASSERT_TRUE(testing_support::waitInRealTime(
        driver, [&] { return twitter->likePreUploadingViewController() != nullptr; }, 30));
    const auto editor = twitter->likePreUploadingViewController();
    settle();
    EXPECT_NE(editor->editedMessage().find(code), std::string::npos) << editor->editedMessage();
    editor->descriptionTextView()->setText("My Warm preset: " + code);
    editor->uploadButtonClick();

    // A tweet that goes out shows nothing; following the product's account
    // is the worker's last step.
    ASSERT_TRUE(testing_support::waitInRealTime(
        driver, [&] { return !twitterService->requestsTo(std::string(kTwitterFollowPath)).empty(); }, 30))
        << twitterService->log();
    // The editor's slide out ends the share manager's closing of it: a case
    // that left it half way would leave the manager refusing every later editor.
    EXPECT_TRUE(testing_support::waitInRealTime(
        driver, [&] { return c->presetShareVC() && !c->presetShareVC()->presentedViewController(); }, 30))
        << "the editor's screen is gone";
    const auto updates = twitterService->requestsTo("/1/statuses/update.json");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].status, 200);
    EXPECT_EQ(updates[0].body, "status=" + encodedURLParameterString("My Warm preset: " + code));
}

}  // namespace
