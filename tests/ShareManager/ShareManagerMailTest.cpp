#include "ShareManager/VTShareManager.h"

#include "ServicesSetUpWithoutService.h"
#include "ShareTestNetwork.h"
#include "support/ScreenTest.h"
#include "support/SettingsFile.h"
#include "support/loopback/MailAndPrintServers.h"

#include "uikit/AlertView.h"
#include "uikit/TextField.h"

#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

using share_test::TestNetwork;

class ShareManagerMailTest : public testing_support::ScreenTest {
protected:
    void SetUp() override { root = show(std::make_shared<ui::ViewController>()); }
    void TearDown() override { ui::AlertView::dismissAllWithoutCallbacks(); }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<VTShareManager> manager = VTShareManager::defaultManager();
    TestNetwork network;
};

TEST_F(ShareManagerMailTest, OfflineOrWithoutAnAccountTheMailIsNotStarted)
{
    const std::string file = fnd::Settings::filePath();
    struct Case {
        TestNetwork::State network;
        const char* settings;
        std::string title;
        std::string message;
    } cases[] = {
        {TestNetwork::State::Offline, "mail_smtp_url = smtp://127.0.0.1:25\nmail_from = a@example.test\n",
         "Network is not available", "Please, try again later"},
        // Without the account, offline or not, the settings come first.
        {TestNetwork::State::Online, "", "Mail is not set up",
         "Set mail_smtp_url and mail_from in the settings file\n" + file + "\nthen try again."},
        {TestNetwork::State::Offline, "mail_smtp_url = smtp://127.0.0.1:25\n", "Mail is not set up",
         "Set mail_from in the settings file\n" + file + "\nthen try again."},
    };
    for (const Case& c : cases) {
        network.set(c.network);
        testing_support::writeSettingsFile(c.settings);
        int calls = 0;
        manager->sendMailWithSubject("S", "B", false, std::nullopt, [&](VTShareManager&, bool) { ++calls; });
        settle();
        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_EQ(driver.visibleAlert()->title(), c.title);
        EXPECT_EQ(driver.visibleAlert()->message(), c.message);
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(calls, 0);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(ShareManagerMailTest, TheComposerSendsThroughTheSinkAndTheBlockHearsOnce)
{
    auto sink = testing_support::SMTPSink::start();
    testing_support::writeSettingsFile("mail_smtp_url = smtp://127.0.0.1:" + std::to_string(sink->port) +
                                       "\nmail_from = editor@example.test\nmail_starttls = off\n");
    std::vector<bool> results;
    const std::string body =
        "<body>I just created effects preset with <a href=\"https://store.example.test\">Lumetra</a></body>";
    manager->sendMailWithSubject("Lumetra Preset Code", body, true, fnd::Data{0xFF, 0xD8, 0xFF, 0xD9},
                                 [&](VTShareManager& m, bool ok) {
                                     EXPECT_EQ(&m, manager.get());
                                     results.push_back(ok);
                                 });
    settle();
    auto composer = std::dynamic_pointer_cast<svc::MailComposeViewController>(root->presentedViewController());
    ASSERT_TRUE(composer);
    ASSERT_TRUE(viewTitled("Lumetra_image.jpg (4 bytes)"));
    // The user types the recipient into To, the top field.
    auto fields = driver.findAll([](const ui::View& v) { return dynamic_cast<const ui::TextField*>(&v) != nullptr; });
    ASSERT_EQ(fields.size(), 3u);
    auto* to = *std::min_element(fields.begin(), fields.end(),
                                 [](ui::View* a, ui::View* b) { return a->frame().origin.y < b->frame().origin.y; });
    static_cast<ui::TextField*>(to)->setText("friend@example.test");
    ASSERT_TRUE(tapTitled("Send"));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !results.empty(); }, 30));
    settle();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(root->presentedViewController());

    // A late second report of the same composer reaches no block.
    manager->mailComposeController(*composer, svc::MailComposeResult::Failed, std::nullopt);
    EXPECT_EQ(results.size(), 1u);

    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].header("Subject"), std::vector<std::string>{"Lumetra Preset Code"});
    ASSERT_EQ(messages[0].parts.size(), 3u);
    EXPECT_EQ(std::string(messages[0].parts[1].content.begin(), messages[0].parts[1].content.end()), body);
    EXPECT_EQ(messages[0].parts[2].fileName, "Lumetra_image.jpg");
}

TEST_F(ShareManagerMailTest, PostingToTwitterOrFacebookOfflineOnlySaysSo)
{
    testing_support::writeSettingsFile(share_test::everyServiceSetUpWithoutService());
    fnd::UserDefaults::standard().setBool(false, kShowVorteskaAlert);
    struct Case {
        TestNetwork::State network;
        std::function<void()> post;
        const char* title;
    } cases[] = {
        {TestNetwork::State::Offline, [&] { manager->tweetMessage("hello"); }, "Network is not available"},
        {TestNetwork::State::Offline, [&] { manager->postPresetCodeToFacebook("ABC123"); }, "Network is not available"},
    };
    for (const Case& c : cases) {
        network.set(c.network);
        c.post();
        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_EQ(driver.visibleAlert()->title(), c.title);
        EXPECT_EQ(ui::AlertView::shownCount(), 1u);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

}  // namespace
