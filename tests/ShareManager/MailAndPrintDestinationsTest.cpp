// Mailing and printing the image through the share manager, on the loopback
// mail sink and IPP printer.

#include "ShareScreenTest.h"
#include "ShareTestNetwork.h"

#include "services/ClassLookup.h"
#include "services/PrintInteractionController.h"
#include "services/PrintPanelViewController.h"

#include "support/DoubleClick.h"
#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/MailAndPrintServers.h"

#include "uikit/PopoverController.h"
#include "uikit/TextField.h"
#include "uikit/TextView.h"

#include "graphics/ImageCodec.h"

#include "foundation/RunLoop.h"

#include <algorithm>
#include <cstdlib>

namespace {

using share_test::ShareScreenTest;
using share_test::TestNetwork;

constexpr const char* kStore = "https://store.example.test/lumetra";

class MailDestinationTest : public ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        sink = testing_support::SMTPSink::start();
        ASSERT_TRUE(sink);
        testing_support::writeSettingsFile("mail_smtp_url = smtp://127.0.0.1:" + std::to_string(sink->port) +
                                           "\nmail_from = editor@example.test\nmail_starttls = off\n"
                                           "store_page_url = " +
                                           kStore + "\n");
    }
    void TearDown() override
    {
        testing_support::writeSettingsFile("");
        ShareScreenTest::TearDown();
    }
    std::shared_ptr<svc::MailComposeViewController> composer() const
    {
        return std::dynamic_pointer_cast<svc::MailComposeViewController>(root->presentedViewController());
    }
    bool send() { return sendMailTo("friend@example.test"); }
    // A sink that refuses `recipient`, started and named in the settings as
    // the mail server; null when it did not start.
    static std::unique_ptr<testing_support::SMTPSink> sendThroughSinkRefusing(const std::string& recipient)
    {
        auto refusing = testing_support::SMTPSink::start({.user = {}, .password = {}, .refused = {recipient}});
        if (refusing)
            testing_support::writeSettingsFile("mail_smtp_url = smtp://127.0.0.1:" + std::to_string(refusing->port) +
                                               "\nmail_from = editor@example.test\nmail_starttls = off\n");
        return refusing;
    }
    VTShareManager::CompletionBlock record()
    {
        return [this](VTShareManager&, bool ok) { results.push_back(ok); };
    }

    TestNetwork network;
    std::unique_ptr<testing_support::SMTPSink> sink;
    std::vector<bool> results;
};

TEST_F(MailDestinationTest, TheImageGoesWithTheStoreLink)
{
    manager->uploadImageToMail(picture(64, 48), record());
    settle();
    ASSERT_TRUE(composer());
    // The sheet shows the line as one sentence, the link after the name.
    const auto* body = driver.findOfType<ui::TextView>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text(), std::string("Picture edited with Kestrova (") + kStore + ")");
    ASSERT_TRUE(send());
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !results.empty(); }, 30));
    settle();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(root->presentedViewController()) << "dismissed through the presenter";
    ASSERT_TRUE(driver.visibleAlert()) << "the sent message is told";
    EXPECT_EQ(driver.visibleAlert()->message(), "Message sent");
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& parts = messages[0].parts;
    const auto html = std::find_if(parts.begin(), parts.end(), [](const auto& p) { return p.type == "text/html"; });
    ASSERT_NE(html, parts.end());
    EXPECT_EQ(std::string(html->content.begin(), html->content.end()),
              std::string("<html><head></head><body style=\"word-wrap: break-word; -webkit-nbsp-mode: space; "
                          "-webkit-line-break: after-white-space; \"><div><div>Picture edited with <a href=\"") +
                  kStore + "\">Kestrova</a></div></div></body></html>");
    const auto jpeg =
        std::find_if(parts.begin(), parts.end(), [](const auto& p) { return p.fileName == "Kestrova_image.jpg"; });
    ASSERT_NE(jpeg, parts.end());
    EXPECT_EQ(jpeg->type, "image/jpeg");
    auto decoded = gfx::decodeImage(jpeg->content);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->bitmap->width(), 64);
    EXPECT_EQ(decoded->bitmap->height(), 48);
}

TEST_F(MailDestinationTest, CancelIsASuccessAndAFailedSendIsNot)
{
    manager->uploadImageToMail(picture(64, 48), record());
    settle();
    ASSERT_TRUE(tapTitled("Cancel"));
    settle();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(root->presentedViewController());

    // The server refuses the recipient: the composer stays with the reason,
    // and leaving it answers NO.
    results.clear();
    auto refusing = sendThroughSinkRefusing("friend@example.test");
    ASSERT_TRUE(refusing);
    manager->uploadImageToMail(picture(64, 48), record());
    settle();
    ASSERT_TRUE(composer());
    ASSERT_TRUE(send());
    ASSERT_TRUE(
        fnd::RunLoop::main().runUntil([&] { return driver.visibleAlert() != nullptr || !results.empty(); }, 30));
    EXPECT_TRUE(results.empty()) << "a refused message is no success";
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Cannot Send Mail");
    EXPECT_NE(driver.visibleAlert()->message().find("550"), std::string::npos) << driver.visibleAlert()->message();
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    settle();
    ASSERT_TRUE(tapTitled("Cancel"));
    settle();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(refusing->messages().empty());
}

// A double click on Send (the second click 60 ms after the first, while the
// first one's message is on its way) sends once; after a send the server
// refused, Send sends again.
TEST_F(MailDestinationTest, ADoubleClickOnSendSendsOnceAndSendActsAgainAfterARefusal)
{
    auto refusing = sendThroughSinkRefusing("stranger@example.test");
    ASSERT_TRUE(refusing);
    manager->uploadImageToMail(picture(64, 48), record());
    settle();
    ASSERT_TRUE(composer());
    setMailRecipient("friend@example.test");
    ASSERT_TRUE(testing_support::doubleClick(driver, viewTitled("Send")));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !results.empty(); }, 30));
    EXPECT_EQ(results, std::vector<bool>{true});
    settle();
    ui::AlertView::dismissAllWithoutCallbacks();

    manager->uploadImageToMail(picture(64, 48), record());
    settle();
    ASSERT_TRUE(composer());
    setMailRecipient("stranger@example.test");
    ASSERT_TRUE(testing_support::doubleClick(driver, viewTitled("Send")));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return driver.visibleAlert() != nullptr; }, 30));
    EXPECT_EQ(driver.visibleAlert()->title(), "Cannot Send Mail");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    settle();
    setMailRecipient("friend@example.test");
    ASSERT_TRUE(tapTitled("Send")) << "Send acts again once the refused send has ended";
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return results.size() == 2; }, 30));
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    const auto messages = refusing->messages();
    ASSERT_EQ(messages.size(), 2u) << "one message a send, none for the refused one";
    EXPECT_EQ(messages[1].recipients, std::vector<std::string>{"friend@example.test"});
}

TEST_F(MailDestinationTest, OfflineOrWithoutAServerNoComposerAndNoAnswer)
{
    network.set(TestNetwork::State::Offline);
    manager->uploadImageToMail(picture(64, 48), record());
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Network is not available");
    EXPECT_EQ(ui::AlertView::shownCount(), 1u);
    ui::AlertView::dismissAllWithoutCallbacks();

    network.set(TestNetwork::State::Online);
    testing_support::writeSettingsFile("");
    manager->uploadImageToMail(picture(64, 48), record());
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Mail is not set up");
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(results.empty());
}

TEST_F(MailDestinationTest, RecommendingMailsTheStorePage)
{
    manager->recommendViaEmail();
    settle();
    ASSERT_TRUE(composer());
    ASSERT_TRUE(send());
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !sink->messages().empty(); }, 30));
    const auto messages = sink->messages();
    EXPECT_EQ(messages[0].header("Subject"), std::vector<std::string>{"Kestrova"});
    for (const auto& part : messages[0].parts)
        EXPECT_EQ(part.fileName, "-") << "no attachment";
    const auto html = std::find_if(messages[0].parts.begin(), messages[0].parts.end(),
                                   [](const auto& p) { return p.type == "text/html"; });
    ASSERT_NE(html, messages[0].parts.end());
    const std::string text(html->content.begin(), html->content.end());
    EXPECT_NE(text.find("Kestrova has lots of powerful tools"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("<a href=\"") + kStore + "\">Kestrova</a>"), std::string::npos) << text;
}

class PrintDestinationTest : public ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        ipp = testing_support::IPPPrinter::start();
        ASSERT_TRUE(ipp);
        testing_support::writeSettingsFile("print_extra_printers = " + ipp->uri + "\n");
    }
    void TearDown() override
    {
        printer()->dismissAnimated(false);
        printer()->setPrintingItem({});
        testing_support::writeSettingsFile("");
        ShareScreenTest::TearDown();
    }
    static std::shared_ptr<svc::PrintInteractionController> printer()
    {
        return svc::PrintInteractionController::sharedPrintController();
    }
    bool waitForPrinters()
    {
        return fnd::RunLoop::main().runUntil(
            [] { return printer()->printPanel() && printer()->printPanel()->printersKnown(); }, 30);
    }
    // The print panel's button of that title, or null.
    ui::View* panelButton(const std::string& title)
    {
        for (ui::View* v : driver.findAll([&](const ui::View& view) {
                 auto* b = dynamic_cast<const ui::Button*>(&view);
                 return b && b->currentTitle() == title;
             }))
            if (printer()->printPanel() && v->isDescendantOfView(printer()->printPanel()->view().get()))
                return v;
        return nullptr;
    }
    bool tapPanelButton(const std::string& title)
    {
        ui::View* button = panelButton(title);
        if (!button)
            return false;
        driver.tap(button);
        settle();
        return true;
    }
    VTShareManager::CompletionBlock record()
    {
        return [this](VTShareManager&, bool ok) { results.push_back(ok); };
    }

    std::unique_ptr<testing_support::IPPPrinter> ipp;
    std::vector<bool> results;
};

TEST_F(PrintDestinationTest, TheJobPrintsOneSidedFromTheButton)
{
    auto button = std::make_shared<ui::View>(ui::Rect(100, 200, 120, 40));
    root->view()->addSubview(button);
    manager->printImage(picture(60, 40), record(), button.get());
    settle();
    auto popovers = ui::PopoverController::visiblePopovers();
    ASSERT_EQ(popovers.size(), 1u);
    EXPECT_EQ(popovers[0]->anchorRect(), button->convertRectToView(ui::Rect(0, 0, 120, 40), nullptr))
        << "the whole button";
    EXPECT_TRUE(printer()->showsPageRange());
    ASSERT_TRUE(waitForPrinters());
    ASSERT_TRUE(tapPanelButton(svc::PrintPanelViewController::kPrintTitle));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !results.empty(); }, 30));
    EXPECT_EQ(results, std::vector<bool>{true});
    ASSERT_TRUE(driver.visibleAlert()) << "the job the printer took is told";
    EXPECT_EQ(driver.visibleAlert()->message(), std::string("Sent to ") + testing_support::IPPPrinter::kName);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !ipp->spoolFiles().empty(); }, 30));
    const std::string attributes = ipp->jobAttributes(1);
    EXPECT_NE(attributes.find("job-name (nameWithoutLanguage) = Kestrova printing"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("sides (keyword) = one-sided"), std::string::npos) << attributes;
}

// A double click on Print (the second click 60 ms after the first, while
// the panel closes) prints one job; the next panel's Print prints again. The
// test printer takes no job while it prints one, so the next panel offers a
// second one.
TEST_F(PrintDestinationTest, ADoubleClickOnPrintPrintsOneJobAndTheNextPanelPrintsAgain)
{
    auto second = testing_support::IPPPrinter::start();
    ASSERT_TRUE(second);
    for (testing_support::IPPPrinter* printed : {ipp.get(), second.get()}) {
        testing_support::writeSettingsFile("print_extra_printers = " + printed->uri + "\n");
        const size_t job = results.size() + 1;
        SCOPED_TRACE(job);
        manager->printImage(picture(60, 40), record());
        settle();
        ASSERT_TRUE(waitForPrinters());
        settle();
        ASSERT_TRUE(testing_support::doubleClick(driver, panelButton(svc::PrintPanelViewController::kPrintTitle)));
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return results.size() == job; }, 30));
        EXPECT_EQ(results, std::vector<bool>(job, true))
            << (driver.visibleAlert() ? driver.visibleAlert()->message() : std::string("no alert"));
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !printed->spoolFiles().empty(); }, 30));
        settle();
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    EXPECT_EQ(ipp->spoolFiles().size(), 1u) << "one job a panel";
    EXPECT_EQ(second->spoolFiles().size(), 1u);
}

TEST_F(PrintDestinationTest, WithoutThePrintClassesOnlyTheUpdateAlertAndNoAnswer)
{
    for (const std::string_view hidden : {"UIPrintInteractionController", "UIPrintInfo"}) {
        SCOPED_TRACE(hidden);
        svc::setClassExistsOverrideForTesting([hidden](std::string_view name) { return name != hidden; });
        manager->printImage(picture(60, 40), record());
        svc::setClassExistsOverrideForTesting({});
        settle();
        EXPECT_FALSE(printer()->printPanel());
        EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty());
        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_EQ(driver.visibleAlert()->message(), "Printing is not available on this system.");
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    fnd::RunLoop::main().runFor(0.1);
    EXPECT_TRUE(results.empty());
}

TEST_F(PrintDestinationTest, CancelIsASuccess)
{
    manager->printImage(picture(60, 40), record());
    settle();
    ASSERT_TRUE(printer()->printPanel());
    ASSERT_TRUE(tapPanelButton("Cancel"));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !results.empty(); }, 30));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(driver.visibleAlert()) << "nothing was sent, nothing to tell";
}

TEST_F(PrintDestinationTest, AFailedJobIsNoLoggedAndTold)
{
    testing_support::LogCapture log;
    manager->printImage(picture(60, 40), record());
    settle();
    ASSERT_TRUE(waitForPrinters());
    ipp->process->kill();
    ASSERT_TRUE(tapPanelButton(svc::PrintPanelViewController::kPrintTitle));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !results.empty(); }, 30));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(log.contains("FAILED! due to error in domain UIPrintErrorDomain with error code")) << log.text();
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Printing failed.");
}

}  // namespace
