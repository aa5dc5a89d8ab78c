#include "services/MailComposeViewController.h"

#include "services/MailError.h"

#include "MailTestSupport.h"
#include "support/LogCapture.h"
#include "support/ScreenTest.h"
#include "support/SettingsFile.h"
#include "support/loopback/SilentServer.h"

#include "uikit/AlertView.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

namespace {

using namespace mail_test;
using testing_support::SilentServer;
using testing_support::SMTPSink;

struct Finish {
    svc::MailComposeResult result;
    std::optional<fnd::Error> error;
    bool onMainThread;
};

class RecordingMailDelegate : public svc::MailComposeViewControllerDelegate {
public:
    void mailComposeController(svc::MailComposeViewController& controller, svc::MailComposeResult result,
                               const std::optional<fnd::Error>& error) override
    {
        finishes.push_back({result, error, fnd::Thread::isMainThread()});
        controller.dismissViewController(false);
    }
    std::vector<Finish> finishes;
};

class MailComposeViewControllerTest : public testing_support::ScreenTest {
protected:
    void useSink(const SMTPSink& sink, const std::string& extra = "") { useServer(sink.port, extra); }

    void useServer(int port, const std::string& extra = "")
    {
        testing_support::writeSettingsFile(
            "mail_smtp_url = smtp://127.0.0.1:" + std::to_string(port) +
            "\nmail_from = Kestrova Editor <editor@example.test>\nmail_starttls = off\n" + extra);
    }

    std::shared_ptr<svc::MailComposeViewController> present()
    {
        root = show(std::make_shared<ui::ViewController>());
        auto composer = std::make_shared<svc::MailComposeViewController>();
        composer->setMailComposeDelegate(delegate);
        root->presentViewController(composer, false);
        settle();
        return composer;
    }

    // Turns the main loop (real time: the server is real) until the condition
    // holds; a generous watchdog fails a hang.
    bool waitFor(const std::function<bool()>& condition, double seconds = 30)
    {
        return fnd::RunLoop::main().runUntil(condition, seconds);
    }

    std::string bodyText() const
    {
        auto* body = driver.findOfType<ui::TextView>();
        return body ? body->text() : "(no body shown)";
    }

    void TearDown() override { ui::AlertView::dismissAllWithoutCallbacks(); }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingMailDelegate> delegate = std::make_shared<RecordingMailDelegate>();
};

TEST_F(MailComposeViewControllerTest, CanSendMailNeedsAServerAndASender)
{
    struct Case {
        const char* settings;
        bool canSend;
    } cases[] = {
        {"", false},
        {"mail_smtp_url = smtp://127.0.0.1:25\n", false},
        {"mail_from = a@example.test\n", false},
        {"mail_smtp_url = smtp://127.0.0.1:25\nmail_from = a@example.test\n", true},
    };
    for (const Case& c : cases) {
        testing_support::writeSettingsFile(c.settings);
        EXPECT_EQ(svc::MailComposeViewController::canSendMail(), c.canSend) << c.settings;
    }
}

TEST_F(MailComposeViewControllerTest, TheFormShowsTheMessageAndSendDeliversItWithAuthentication)
{
    auto sink = SMTPSink::start({.user = "photo", .password = "s3cret-Pass", .refused = {}});
    useSink(*sink, "mail_user = photo\nmail_password = s3cret-Pass\n");
    testing_support::LogCapture log;
    auto composer = present();
    composer->setSubject("Lumetra Preset Code");
    composer->setToRecipients({"friend@example.test"});
    composer->setMessageBody("<body>Made with <a href=\"https://store.example.test/app\">Lumetra</a></body>", true);
    composer->addAttachmentData(attachmentBytes(), "image/jpeg", "image.jpg");
    settle();
    EXPECT_EQ(bodyText(), "Made with Lumetra (https://store.example.test/app)");
    EXPECT_TRUE(driver.findByTitle("image.jpg (10 KB)"));

    ASSERT_TRUE(tapTitled("Send"));
    ASSERT_TRUE(waitFor([&] { return !delegate->finishes.empty(); }));
    settle();

    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_EQ(delegate->finishes[0].result, svc::MailComposeResult::Sent);
    EXPECT_FALSE(delegate->finishes[0].error);
    EXPECT_TRUE(delegate->finishes[0].onMainThread);
    EXPECT_FALSE(root->presentedViewController());
    ASSERT_TRUE(driver.visibleAlert()) << "the sent message is told";
    EXPECT_EQ(driver.visibleAlert()->message(), "Message sent");
    EXPECT_EQ(ui::AlertView::shownCount(), 1u);
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].header("Subject"), std::vector<std::string>{"Lumetra Preset Code"});
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"friend@example.test"});
    ASSERT_EQ(messages[0].parts.size(), 3u);
    EXPECT_EQ(messages[0].parts[2].fileName, "image.jpg");
    EXPECT_FALSE(log.contains("s3cret-Pass")) << log.text();
}

TEST_F(MailComposeViewControllerTest, AFailedSendKeepsTheComposerWithAnAlertAndCancelReportsTheFailure)
{
    auto sink = SMTPSink::start({.user = "photo", .password = "s3cret-Pass", .refused = {"nobody@example.test"}});
    SilentServer silent;
    enum class Server { Sink, StoppedSink, SilentThenGone };
    struct Case {
        const char* name;
        Server server;
        std::string settings;
        std::string recipient;
        std::string reason;
    } cases[] = {
        {"refused", Server::Sink, "mail_user = photo\nmail_password = s3cret-Pass\n", "nobody@example.test",
         "550 5.1.1"},
        {"wrong password", Server::Sink, "mail_user = photo\nmail_password = wrong\nmail_connect_timeout = 1\n",
         "friend@example.test", "127.0.0.1"},
        {"sink down", Server::StoppedSink, "", "friend@example.test", "127.0.0.1"},
        {"silent, then gone", Server::SilentThenGone, "", "friend@example.test", "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->finishes.clear();
        if (c.server == Server::SilentThenGone)
            useServer(silent.port, c.settings);
        else
            useSink(*sink, c.settings);
        if (c.server == Server::StoppedSink)
            sink->process->stop();
        auto composer = present();
        composer->setSubject("Kept");
        composer->setToRecipients({c.recipient});
        composer->setMessageBody("typed text", false);
        ASSERT_TRUE(tapTitled("Send"));

        // The last tick posted runs after the server has gone, in the wait
        // for the alert below, so both live as long as the case.
        int turns = 0;
        std::function<void()> tick = [&] {
            ++turns;
            fnd::RunLoop::main().post(tick);
        };
        if (c.server == Server::SilentThenGone) {
            // The server says nothing until it goes, so the loop keeps
            // turning, and the form stays, for as long as the send waits.
            fnd::RunLoop::main().post(tick);
            ASSERT_TRUE(waitFor([&] { return silent.called() && turns > 10; }));
            tick = [] {};
            EXPECT_TRUE(composer->isSending());
            EXPECT_FALSE(driver.visibleAlert());
            silent.close();
        }
        ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
        EXPECT_NE(driver.visibleAlert()->message().find(c.reason), std::string::npos)
            << driver.visibleAlert()->message();
        EXPECT_TRUE(delegate->finishes.empty());
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        settle();
        EXPECT_EQ(root->presentedViewController(), composer);
        EXPECT_EQ(bodyText(), "typed text");

        ASSERT_TRUE(tapTitled("Cancel"));
        ASSERT_EQ(delegate->finishes.size(), 1u);
        EXPECT_EQ(delegate->finishes[0].result, svc::MailComposeResult::Failed);
        ASSERT_TRUE(delegate->finishes[0].error);
        EXPECT_EQ(delegate->finishes[0].error->code, svc::MailErrorSendFailed);
    }
    EXPECT_TRUE(sink->messages().empty());
}

TEST_F(MailComposeViewControllerTest, ABadAddressIsRefusedNamingItsFieldAndNothingIsSent)
{
    auto sink = SMTPSink::start();
    useSink(*sink);
    struct Case {
        std::vector<std::string> to, cc, bcc;
        const char* field;
    } cases[] = {
        {{"a@example.test\r\nBcc: x@example.test"}, {}, {}, "The To field"},
        {{"a@example.test"}, {"not an address"}, {}, "The Cc field"},
        {{"a@example.test"}, {}, {"b@example.test, c@example.test"}, "The Bcc field"},
        {{}, {}, {}, "The To field is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto composer = present();
        composer->setToRecipients(c.to);
        composer->setCcRecipients(c.cc);
        composer->setBccRecipients(c.bcc);
        ASSERT_TRUE(tapTitled("Send"));
        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_NE(driver.visibleAlert()->message().find(c.field), std::string::npos)
            << driver.visibleAlert()->message();
        EXPECT_FALSE(composer->isSending());
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        root->dismissViewController(false);
        settle();
    }
    EXPECT_TRUE(delegate->finishes.empty());
    EXPECT_TRUE(sink->messages().empty());
}

TEST_F(MailComposeViewControllerTest, CancelWithoutSendingReportsCancelledOnce)
{
    auto sink = SMTPSink::start();
    useSink(*sink);
    present();
    ASSERT_TRUE(tapTitled("Cancel"));
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_EQ(delegate->finishes[0].result, svc::MailComposeResult::Cancelled);
    EXPECT_FALSE(delegate->finishes[0].error);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(sink->messages().empty());
}

}  // namespace
