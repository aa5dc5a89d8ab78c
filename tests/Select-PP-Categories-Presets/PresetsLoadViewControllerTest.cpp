#include "Select-PP-Categories-Presets/PresetsLoadViewController.h"

#include "Select-PP-Categories-Presets/PresetCodeFile.h"

#include "PresetTransferTestSupport.h"
#include "PresetsTestSupport.h"
#include "ShareManager/ShareTestNetwork.h"

#include "support/ScreenTest.h"
#include "support/loopback/SilentServer.h"

#include "PostProcess/PostProcess.h"
#include "uikit/AlertView.h"

#include "foundation/RunLoop.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>

using testing_support::FTPServer;

namespace {

class KnownEffect : public PostProcess {
public:
    KnownEffect() : PostProcess(nullptr, 0) {}
    std::string get_name() const override { return "Sepia"; }
};

class RecordingLoadDelegate : public PresetsLoadViewControllerDelegate {
public:
    void presetsLoadViewControllerDidPressCancel(PresetsLoadViewController&) override { heard.push_back("cancel"); }
    void presetsLoadViewController(PresetsLoadViewController&, std::shared_ptr<CustomPreset> preset) override
    {
        heard.push_back("received " + *preset->name());
        received = preset;
    }
    void presetsLoadViewControllerStartedLoadingPreset(PresetsLoadViewController&) override
    {
        heard.push_back("started");
        fileGoneAtStart = !std::filesystem::exists(presets_test::libraryFile("preset.tmp"));
    }
    void presetsLoadViewControllerFailed(PresetsLoadViewController&, const std::string& error) override
    {
        heard.push_back("failed " + error);
    }
    std::shared_ptr<PostProcess> get_pp_with_name(std::string_view name) override
    {
        return name == "Sepia" ? std::make_shared<KnownEffect>() : nullptr;
    }
    std::vector<std::string> heard;
    std::shared_ptr<CustomPreset> received;
    bool fileGoneAtStart = false;
};

fnd::Data presetBytes(const std::string& name, const std::string& effect, const std::string& version = "2.0.0")
{
    CustomPreset preset({fnd::Value::dictionary({{"EffectName", fnd::Value(effect)}})},
                        std::make_shared<const std::string>(name));
    return *fnd::PropertyList::dataWithPropertyList(PresetCodeFile::dictionaryForPreset(preset, version));
}

// A preset's file with its effect list replaced by `stack`, or without one.
fnd::Data presetBytesWithStack(std::optional<fnd::Value> stack)
{
    CustomPreset preset({fnd::Value::dictionary({{"EffectName", fnd::Value("Sepia")}})},
                        std::make_shared<const std::string>("Listless"));
    fnd::Value root = PresetCodeFile::dictionaryForPreset(preset, "2.0.0");
    root.remove(kPresetCodePPStackArrayKey);
    if (stack)
        root.set(std::string(kPresetCodePPStackArrayKey), std::move(*stack));
    return *fnd::PropertyList::dataWithPropertyList(root);
}

class PresetsLoadViewControllerTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        for (const std::string& name : presets_test::libraryListing())
            ASSERT_TRUE(fnd::FileManager::removeItem(presets_test::libraryFile(name)));
        server = FTPServer::start();
        presets_test::usePresetAccount(*server, server->rootURL());
        screen = show(std::make_shared<PresetsLoadViewController>());
        screen->setDelegate(delegate);
        screen->setActivityPanelHost(panelHost);
    }
    void TearDown() override { testing_support::writeSettingsFile(""); }

    void putOnServer(const std::string& code, const fnd::Data& bytes)
    {
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(server->root + "/" + code, bytes));
    }
    // Types the code, taps Load and waits for the outcome: a delegate
    // message after "started", or an alert.
    void load(const std::string& typed)
    {
        screen->tfPresetCode()->setText(typed);
        ASSERT_TRUE(tapTitled("Load"));
        fnd::RunLoop::main().runUntil([&] { return delegate->heard.size() >= 2 || driver.visibleAlert() != nullptr; },
                                      20);
        settle();
    }
    std::string alertText()
    {
        ui::AlertView* alert = driver.visibleAlert();
        return alert ? alert->title() + " / " + alert->message() : "<no alert>";
    }

    std::unique_ptr<FTPServer> server;
    presets_test::BundleVersion version{"2.1.0"};
    std::shared_ptr<RecordingLoadDelegate> delegate = std::make_shared<RecordingLoadDelegate>();
    std::shared_ptr<presets_test::RecordingPanelHost> panelHost = std::make_shared<presets_test::RecordingPanelHost>();
    std::shared_ptr<PresetsLoadViewController> screen;
};

TEST_F(PresetsLoadViewControllerTest, ATypedCodeLoadsItsPreset)
{
    EXPECT_TRUE(screen->tfPresetCode()->isFirstResponder());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(presets_test::libraryFile("preset.tmp"), std::string("old")));
    putOnServer("1A2B3C", presetBytes("Shared", "Sepia"));
    load(" 1a2b3c ");
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"started", "received Shared"}));
    EXPECT_TRUE(delegate->fileGoneAtStart);
    ASSERT_TRUE(delegate->received);
    ASSERT_EQ(delegate->received->ppStackArray().size(), 1u);
    EXPECT_EQ(delegate->received->ppStackArray()[0]["EffectName"].string(), "Sepia");
}

TEST_F(PresetsLoadViewControllerTest, AShortCodeLoadsBack)
{
    // A name whose file's checksum has a leading zero digit.
    fnd::Data bytes;
    for (int n = 0; PresetCodeFile::codeForBytes(bytes).size() >= 8 || bytes.empty(); ++n)
        bytes = presetBytes("Short " + std::to_string(n), "Sepia");
    const std::string code = PresetCodeFile::codeForBytes(bytes);
    putOnServer(code, bytes);
    load(code);
    ASSERT_EQ(delegate->heard.size(), 2u) << alertText();
    EXPECT_EQ(delegate->heard[1].rfind("received Short ", 0), 0u);
}

TEST_F(PresetsLoadViewControllerTest, AnAbsentCodeAsksForAnotherOne)
{
    load("ABCDEF");
    EXPECT_EQ(alertText(),
              "Error / We are sorry, but the code you entered doesn't match any preset in the database. "
              "Try a differet code please");
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"started"});
    EXPECT_EQ(panelHost->fades, 1);
    EXPECT_TRUE(screen->tfPresetCode()->isFirstResponder());
}

TEST_F(PresetsLoadViewControllerTest, RefusedFilesLeaveTheScreenOpen)
{
    putOnServer("A1", presetBytes("Newer", "Sepia", "2.2"));
    putOnServer("A2", presetBytes("Unknown", "Nope"));
    putOnServer("A3", fnd::Data(2 << 20, ' '));
    putOnServer("A4", presetBytesWithStack(std::nullopt));
    putOnServer("A5", presetBytesWithStack(fnd::Value(int64_t(5))));
    putOnServer("A6", presetBytesWithStack(fnd::Value("Sepia")));
    putOnServer("A7", presetBytesWithStack(fnd::Value::dictionary({{"EffectName", fnd::Value("Sepia")}})));
    const std::string unusable = " / " + std::string(kPresetCodeUnusableMessage);
    const std::pair<const char*, std::string> cases[] = {
        {"A1", std::string(" / ") + std::string(kPresetCodeVersionMessage)},
        {"A2",
         " / \xD0\xA1"
         "an't load the preset, because no effect with name: Nope"},
        {"A3", unusable},  // too big: the transfer is stopped
        {"A4", unusable},  // no effect list
        {"A5", unusable},  // a number, a string or a dictionary for it
        {"A6", unusable},
        {"A7", unusable},
    };
    for (const auto& [code, alert] : cases) {
        delegate->heard.clear();
        load(code);
        EXPECT_EQ(alertText(), alert) << code;
        EXPECT_EQ(delegate->heard, std::vector<std::string>{"started"}) << code;
        ASSERT_TRUE(driver.pressAlertButton("Ok") || driver.pressAlertButton("OK"));
        settle();
    }
    EXPECT_EQ(panelHost->fades, int(std::size(cases)));
}

TEST_F(PresetsLoadViewControllerTest, InvalidCodesRequestNothing)
{
    for (const char* typed : {"", "  ", "-", "../X", "12 34", "1234567890"}) {
        load(typed);
        EXPECT_EQ(alertText(), "Error / Please enter valid Preset Code") << typed;
        ASSERT_TRUE(driver.pressAlertButton("Ok") || driver.pressAlertButton("OK"));
        settle();
    }
    EXPECT_TRUE(delegate->heard.empty());
}

TEST_F(PresetsLoadViewControllerTest, TransferFailuresGoToTheDelegate)
{
    server.reset();
    load("ABC");
    EXPECT_EQ(
        delegate->heard,
        (std::vector<std::string>{"started", std::string("failed ") + curl_easy_strerror(CURLE_COULDNT_CONNECT)}));
}

TEST_F(PresetsLoadViewControllerTest, ASilentServerFailsWhileTheWindowKeepsRunning)
{
    testing_support::SilentServer silent;
    testing_support::writeSettingsFile("preset_ftp_root = ftp://127.0.0.1:" + std::to_string(silent.port) +
                                       "/\npreset_transfer_timeout = 2\n");
    // A task that puts itself back on the main loop after every run: it
    // keeps running only while the download leaves the loop free.
    int ticks = 0;
    bool ticking = true;
    std::function<void()> tick = [&] {
        ++ticks;
        if (ticking)
            fnd::RunLoop::main().performAfterDelay(0, tick);
    };
    fnd::RunLoop::main().performAfterDelay(0, tick);
    load("ABC");
    ticking = false;
    settle();
    ASSERT_EQ(delegate->heard.size(), 2u);
    EXPECT_EQ(delegate->heard[1].rfind("failed ", 0), 0u);
    EXPECT_GT(ticks, 5);
}

TEST_F(PresetsLoadViewControllerTest, WithoutAnAccountItSaysWhichSettingsToSet)
{
    testing_support::writeSettingsFile("");
    load("1A2B3C");
    ui::AlertView* alert = driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Preset codes are not set up");
    for (const char* words : {"preset_ftp_root", "preset_ftp_user", "preset_ftp_password", "settings.conf"})
        EXPECT_NE(alert->message().find(words), std::string::npos) << words << " in: " << alert->message();
    EXPECT_TRUE(delegate->heard.empty()) << "nothing started, so no download fails";
    EXPECT_EQ(screen->view()->superview() != nullptr, true) << "the dialog stays for Cancel";
}

// The dialog reads as a panel of its own over whatever photo lies below.
TEST_F(PresetsLoadViewControllerTest, TheCodeDialogIsAPanelHoldingItsControls)
{
    ui::View* panel = driver.findByAccessibilityLabel("preset code panel");
    ASSERT_TRUE(panel);
    EXPECT_GT(panel->backgroundColor().a, 0.9f);
    for (ui::View* control :
         {static_cast<ui::View*>(screen->tfPresetCode()), viewTitled("Load"), viewTitled("Cancel")}) {
        ASSERT_TRUE(control);
        const ui::Rect shown = control->convertRectToView(control->bounds(), panel);
        EXPECT_TRUE(panel->bounds().contains(shown));
    }
    screenshot();
}

TEST_F(PresetsLoadViewControllerTest, OfflineAndCancel)
{
    {
        share_test::TestNetwork network(share_test::TestNetwork::State::Offline);
        load("ABC");
        EXPECT_EQ(alertText(), "Network is not available / Please, try again later");
        ASSERT_TRUE(driver.pressAlertButton("Ok") || driver.pressAlertButton("OK"));
        settle();
    }
    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"cancel"});
    EXPECT_EQ(PresetsLoadViewController::integerFromVersionString("1.100"), 20000);
}

}  // namespace
