// A preset code posted to Facebook from the preset-sharing screen, end to
// end: the code from the FTP fake, the consent, the message editor, and the
// post as the fake Facebook service receives it.

#include "Select-PP-Categories-Presets/PresetsShareViewController.h"

#include "PresetTransferTestSupport.h"
#include "PresetsTestSupport.h"
#include "ShareManager/FacebookShareTestSupport.h"

#include "ShareManager/UI/LikePreUploadingViewController.h"

#include "support/LogCapture.h"

#include <map>
#include <string>

namespace {

using testing_support::FacebookFakeService;
using testing_support::FTPServer;

class CodeDelegate : public PresetsShareViewControllerDelegate {
public:
    void presetsShareViewControllerDidPressCancel(PresetsShareViewController&) override {}
    void presetsShareViewControllerDidFinishPresetCodeGenerating(PresetsShareViewController&) override { done = true; }
    void presetsShareViewControllerFailedToGeneratePresetCode(PresetsShareViewController&) override { done = true; }
    bool done = false;
};

class PresetFacebookPostTest : public facebook_share_test::FacebookServiceTest {
protected:
    void SetUp() override
    {
        for (const std::string& name : presets_test::libraryListing())
            ASSERT_TRUE(fnd::FileManager::removeItem(presets_test::libraryFile(name)));
        ftp = FTPServer::start({"locked"});
        FacebookServiceTest::SetUp();
    }
    std::string settingsText() const override
    {
        return FacebookServiceTest::settingsText() + "preset_ftp_root = " + ftp->rootURL() +
            "\npreset_ftp_user = " + ftp->user + "\npreset_ftp_password = " + ftp->password + "\n";
    }

    presets_test::BundleVersion version{"2.1.0"};
    std::unique_ptr<FTPServer> ftp;
    std::shared_ptr<CodeDelegate> delegate = std::make_shared<CodeDelegate>();
    testing_support::LogCapture logs;
};

TEST_F(PresetFacebookPostTest, ThePostCarriesTheCodeAndEveryParameter)
{
    fnd::UserDefaults::standard().removeObjectForKey(kShowVorteskaAlert);
    auto preset = CustomPreset::initWithPPStackArray(
        {fnd::Value::dictionary({{"EffectName", fnd::Value("Sepia")}, {"Param1NumberValue", fnd::Value(int64_t(1))}})},
        "Warm evening");
    auto screen = std::make_shared<PresetsShareViewController>(preset);
    screen->setDelegate(delegate);
    root->presentModalViewController(screen, false);
    ASSERT_TRUE(waitFor([&] { return delegate->done; }));
    const std::string code = screen->tfPresetCode()->text();
    ASSERT_FALSE(code.empty());

    ASSERT_TRUE(tapTitled("Facebook"));
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Info");
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    ASSERT_TRUE(waitFor([&] { return facebook()->likePreUploadingViewController() != nullptr; })) << service->log();
    settle();  // the editor has slid in
    auto editor = facebook()->likePreUploadingViewController();
    const std::string message = "Sharing my Kestrova effect mix, check it on your pics: " + code;
    EXPECT_EQ(editor->titleLabel()->text(), "Post to Facebook");
    EXPECT_EQ(editor->editedMessage(), message);
    ASSERT_TRUE(driver.tap(editor->postButton()));

    ASSERT_TRUE(waitFor([&] {
        return !service->requestsTo(FacebookFakeService::kGraphName, "/me/feed").empty() &&
            !facebook()->likePreUploadingViewController();
    })) << service->log();
    const auto posts = service->requestsTo(FacebookFakeService::kGraphName, "/me/feed");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    std::map<std::string, std::string> fields(posts[0].form.begin(), posts[0].form.end());
    for (const auto& part : posts[0].parts)
        fields[part.name] = std::string(part.data.begin(), part.data.end());
    EXPECT_EQ(fields["message"], message);
    EXPECT_EQ(fields["name"], "Kestrova on iTunes");
    EXPECT_EQ(fields["link"], facebook_share_test::kStoreURL);
    EXPECT_EQ(fields["caption"], "store.example");
    EXPECT_EQ(fields["picture"], "https://content.example/appdata/lumetrax/fx_icon.png");
    EXPECT_EQ(fields["accessToken"], session_test::kToken);
    EXPECT_EQ(fields["access_token"], session_test::kToken);
    EXPECT_EQ(posts[0].status, 200);
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    EXPECT_FALSE(logs.contains(session_test::kToken)) << logs.text();
}

}  // namespace
