#include "Select-PP-Categories-Presets/PresetsShareViewController.h"

#include "PresetTransferTestSupport.h"
#include "PresetsTestSupport.h"
#include "ShareManager/ShareTestNetwork.h"

#include "support/ScreenTest.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include "services/Pasteboard.h"
#include "uikit/AlertView.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"
#include "foundation/StringFormat.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>

using testing_support::FTPServer;

namespace {

class RecordingShareDelegate : public PresetsShareViewControllerDelegate {
public:
    void presetsShareViewControllerDidPressCancel(PresetsShareViewController&) override { heard.push_back("cancel"); }
    void presetsShareViewControllerDidFinishPresetCodeGenerating(PresetsShareViewController&) override
    {
        heard.push_back("finished");
    }
    void presetsShareViewControllerFailedToGeneratePresetCode(PresetsShareViewController&) override
    {
        heard.push_back("failed");
    }
    std::vector<std::string> heard;
};

class RecordingServices : public PresetCodeSharingServices {
public:
    void tweetMessage(const std::string& message) override { calls.push_back("tweet " + message); }
    void postPresetCodeToFacebook(const std::string& code) override { calls.push_back("facebook " + code); }
    void sendMailWithSubject(const std::string& subject, const std::string& body, bool isHTML) override
    {
        calls.push_back("mail " + subject + (isHTML ? " html " : " text ") + body);
    }
    std::vector<std::string> calls;
};

class PresetsShareViewControllerTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        for (const std::string& name : presets_test::libraryListing())
            ASSERT_TRUE(fnd::FileManager::removeItem(presets_test::libraryFile(name)));
        server = FTPServer::start({"locked"});
        useAccount(server->rootURL());
        panelHost->panel->setFrame(ui::Rect(0, 0, 100, 40));
        container->addSubview(panelHost->panel);
    }
    void TearDown() override { testing_support::writeSettingsFile(""); }
    void useAccount(const std::string& root)
    {
        presets_test::usePresetAccount(*server, root, "store_page_url = https://store.example/lumetra\n");
    }

    std::shared_ptr<PresetsShareViewController> makeScreen()
    {
        fnd::Value entry = fnd::Value::dictionary({{"EffectName", fnd::Value("Sepia")},
                                                   {"Param1NumberValue", fnd::Value(int64_t(1))},
                                                   {"CenterEffectXValueKey", fnd::Value(0.25)}});
        auto preset = CustomPreset::initWithPPStackArray({entry}, "Warm evening");
        auto screen = std::make_shared<PresetsShareViewController>(preset);
        screen->setDelegate(delegate);
        screen->setActivityPanelHost(panelHost);
        screen->setSharingServices(services);
        return screen;
    }
    // Loads the view, which starts the upload, and waits for its answer.
    void loadAndWait(PresetsShareViewController& screen)
    {
        screen.view();
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !delegate->heard.empty(); }, 30));
    }
    std::vector<std::string> serverFiles() const { return presets_test::serverFiles(*server); }

    presets_test::BundleVersion version{"2.1.0"};
    std::unique_ptr<FTPServer> server;
    std::shared_ptr<RecordingShareDelegate> delegate = std::make_shared<RecordingShareDelegate>();
    std::shared_ptr<presets_test::RecordingPanelHost> panelHost = std::make_shared<presets_test::RecordingPanelHost>();
    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
    std::shared_ptr<ui::View> container = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
};

TEST_F(PresetsShareViewControllerTest, SharingUploadsTheFileUnderItsChecksum)
{
    auto screen = makeScreen();
    auto written = fnd::FileManager::readFile(screen->presetFilePath());
    ASSERT_TRUE(written);
    const std::string text(written->begin(), written->end());
    EXPECT_NE(text.find("<?xml"), std::string::npos);
    auto root = fnd::PropertyList::propertyListWithData(*written);
    ASSERT_TRUE(root);
    EXPECT_EQ((*root)["k_preset_name"].string(), "Warm evening");
    EXPECT_EQ((*root)["k_preset_bundle_version"].string(), "2.1.0");
    EXPECT_TRUE((*root)["k_preset_pp_stack_array"][size_t(0)]["Param1NumberValue"].isReal());

    loadAndWait(*screen);
    const std::string code = fnd::format("%X", unsigned(crc32(0, written->data(), uInt(written->size()))));
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"finished"});
    EXPECT_EQ(screen->tfPresetCode()->text(), code);
    EXPECT_EQ(screen->lblPresetName()->text(), "Warm evening");
    ASSERT_EQ(serverFiles(), std::vector<std::string>{code});
    EXPECT_EQ(fnd::FileManager::readFile(server->root + "/" + code).value(), *written);
}

TEST_F(PresetsShareViewControllerTest, OfflineShareRemovesThePanelAndUploadsNothing)
{
    share_test::TestNetwork network(share_test::TestNetwork::State::Offline);
    auto screen = show(makeScreen());
    EXPECT_FALSE(panelHost->panel->superview());
    ui::AlertView* alert = driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Network is not available");
    EXPECT_EQ(alert->message(), "Please, try again later");
    EXPECT_TRUE(std::filesystem::exists(screen->presetFilePath()));
    fnd::RunLoop::main().runFor(0.3);
    EXPECT_TRUE(serverFiles().empty());
    EXPECT_TRUE(delegate->heard.empty());
}

TEST_F(PresetsShareViewControllerTest, WithoutAnAccountItSaysWhichSettingsToSet)
{
    testing_support::writeSettingsFile("preset_ftp_user = someone\n");
    auto screen = show(makeScreen());
    EXPECT_FALSE(panelHost->panel->superview()) << "no transfer is waited for";
    ui::AlertView* alert = driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Preset codes are not set up");
    for (const char* words : {"preset_ftp_root", "preset_ftp_user", "preset_ftp_password", "settings.conf"})
        EXPECT_NE(alert->message().find(words), std::string::npos) << words << " in: " << alert->message();
    fnd::RunLoop::main().runFor(0.3);
    EXPECT_TRUE(serverFiles().empty());
    EXPECT_TRUE(delegate->heard.empty()) << "not the transfer's failure";
}

TEST_F(PresetsShareViewControllerTest, ARootTheAccountMayNotWriteFails)
{
    useAccount(server->rootURL() + "locked/");
    auto screen = makeScreen();
    loadAndWait(*screen);
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"failed"});
    EXPECT_TRUE(serverFiles().empty());
}

TEST_F(PresetsShareViewControllerTest, ButtonsSendTheCode)
{
    auto screen = makeScreen();
    loadAndWait(*screen);
    ASSERT_EQ(delegate->heard, std::vector<std::string>{"finished"});
    const std::string code = screen->tfPresetCode()->text();
    show(screen);

    ASSERT_TRUE(tapTitled("Copy"));
    EXPECT_EQ(svc::Pasteboard::generalPasteboard()->string(), code);
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->message(), "Preset Code was copied to clipboard");
    ASSERT_TRUE(driver.pressAlertButton("Ok") || driver.pressAlertButton("OK"));
    settle();

    for (const char* title : {"Twitter", "Facebook", "E-mail", "Cancel"})
        ASSERT_TRUE(tapTitled(title)) << title;
    EXPECT_EQ(services->calls,
              (std::vector<std::string>{
                  "tweet Just created effects preset with #Kestrova. U can use it with your #photos by entering this "
                  "code: " +
                      code,
                  "facebook " + code,
                  "mail Kestrova Preset Code html <body>I just created effects preset with <a "
                  "href=\"https://store.example/lumetra\">Kestrova</a>. Feel free to use     it by entering this "
                  "code: " +
                      code + " </body>"}));
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"finished", "cancel"}));
}

}  // namespace
