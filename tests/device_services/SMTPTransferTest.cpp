#include "services/SMTPTransfer.h"

#include "services/MailError.h"

#include "MailTestSupport.h"
#include "support/LogCapture.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

using namespace mail_test;
using testing_support::SMTPSink;

svc::OutgoingMail htmlMailWithImage(const std::string& subject)
{
    svc::OutgoingMail mail;
    mail.from = address("Kestrova Editor <editor@example.test>");
    mail.to = {address("friend@example.test")};
    mail.cc = {address("\"Doe, Jane\" <jane@example.test>")};
    mail.subject = subject;
    mail.body = "<body>Made with <a href=\"https://store.example.test/app\">Lumetra</a></body>";
    mail.bodyIsHTML = true;
    mail.attachments = {{attachmentBytes(), "image/jpeg", "image.jpg"}};
    mail.date = fnd::Date::now();
    mail.messageID = "1234@example.test";
    return mail;
}

TEST(SMTPTransferTest, TheSinkReceivesTheMIMEMessageIntact)
{
    auto sink = SMTPSink::start();
    struct Case {
        std::string subject, arrives;
    } cases[] = {
        {"Lumetra Preset Code", "Lumetra Preset Code"},
        {"Grüße aus dem Editor – ünïcødé ✓ and a long tail to need two encoded words", ""},
        {"Hi\r\nBcc: x@example.test", "Hi Bcc: x@example.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        ASSERT_TRUE(svc::sendMail(htmlMailWithImage(c.subject), sinkSettings(*sink)).ok());
        const auto message = sink->messages().back();

        EXPECT_EQ(message.mailFrom, "editor@example.test");
        EXPECT_EQ(message.recipients, (std::vector<std::string>{"friend@example.test", "jane@example.test"}));
        EXPECT_EQ(message.header("Subject"), std::vector<std::string>{c.arrives.empty() ? c.subject : c.arrives});
        EXPECT_TRUE(message.header("Bcc").empty());
        EXPECT_EQ(message.header("From"), std::vector<std::string>{"Kestrova Editor <editor@example.test>"});
        EXPECT_EQ(message.header("To"), std::vector<std::string>{"friend@example.test"});
        EXPECT_EQ(message.header("Cc"), std::vector<std::string>{"\"Doe, Jane\" <jane@example.test>"});
        EXPECT_EQ(message.header("Message-ID"), std::vector<std::string>{"<1234@example.test>"});
        EXPECT_EQ(message.header("Date").size(), 1u);
        if (c.arrives.empty()) {
            EXPECT_NE(message.data.find("=?UTF-8?B?"), std::string::npos);
        }

        EXPECT_EQ(message.multiparts, (std::vector<std::string>{"multipart/mixed", "multipart/alternative"}));
        ASSERT_EQ(message.parts.size(), 3u);
        EXPECT_EQ(message.parts[0].type, "text/plain");
        EXPECT_EQ(text(message.parts[0].content), "Made with Lumetra (https://store.example.test/app)");
        EXPECT_EQ(message.parts[1].type, "text/html");
        EXPECT_EQ(text(message.parts[1].content), htmlMailWithImage("").body);
        EXPECT_EQ(message.parts[2].type, "image/jpeg");
        EXPECT_EQ(message.parts[2].fileName, "image.jpg");
        EXPECT_EQ(message.parts[2].content, attachmentBytes());
    }
}

TEST(SMTPTransferTest, BccGoesIntoTheEnvelopeOnlyAndAPlainBodyStandsAlone)
{
    auto sink = SMTPSink::start();
    svc::OutgoingMail mail;
    mail.from = address("editor@example.test");
    mail.to = {address("friend@example.test")};
    mail.bcc = {address("hidden@example.test")};
    mail.subject = "Plain";
    mail.body = "Line one\nLine two, long enough to need a soft break in quoted-printable: " + std::string(120, 'x');
    mail.messageID = "plain@example.test";
    ASSERT_TRUE(svc::sendMail(mail, sinkSettings(*sink)).ok());

    const auto message = sink->messages().at(0);
    EXPECT_EQ(message.recipients, (std::vector<std::string>{"friend@example.test", "hidden@example.test"}));
    EXPECT_TRUE(message.header("Bcc").empty());
    EXPECT_EQ(message.data.find("hidden@example.test"), std::string::npos);
    EXPECT_EQ(message.multiparts, std::vector<std::string>{"multipart/mixed"});
    ASSERT_EQ(message.parts.size(), 1u);
    EXPECT_EQ(message.parts[0].type, "text/plain");
    EXPECT_EQ(text(message.parts[0].content), mail.body);
}

TEST(SMTPTransferTest, AuthenticationWithoutTLSAndItsFailures)
{
    auto sink = SMTPSink::start({.user = "photo", .password = "s3cret-Pass", .refused = {"nobody@example.test"}});
    struct Case {
        std::string password, recipient;
        bool sent;
        long curlCode, responseCode;
    } cases[] = {
        {"s3cret-Pass", "friend@example.test", true, 0, 0},
        // The sink answers a wrong password by waiting: the connect time-out ends it.
        {"wrong-Pass", "friend@example.test", false, CURLE_OPERATION_TIMEDOUT, 0},
        {"s3cret-Pass", "nobody@example.test", false, CURLE_SEND_ERROR, 550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password + " to " + c.recipient);
        testing_support::LogCapture log;
        auto settings = sinkSettings(*sink);
        settings.user = "photo";
        settings.password = c.password;
        settings.connectTimeout = 2;
        svc::OutgoingMail mail = htmlMailWithImage("Auth");
        mail.to = {address(c.recipient)};
        mail.cc.clear();
        const auto result = svc::sendMail(mail, settings);
        ASSERT_EQ(result.ok(), c.sent) << (result.ok() ? "" : result.error().localizedDescription());
        EXPECT_FALSE(log.contains(c.password)) << log.text();
        if (c.sent)
            continue;
        const fnd::Error& error = result.error();
        EXPECT_EQ(error.domain, svc::kMailErrorDomain);
        EXPECT_EQ(error.code, svc::MailErrorSendFailed);
        EXPECT_EQ(error.userInfo[svc::kMailCurlCodeKey].integerValue(), c.curlCode);
        if (c.responseCode != 0) {
            EXPECT_EQ(error.userInfo[svc::kMailResponseCodeKey].integerValue(), c.responseCode);
            EXPECT_NE(error.localizedDescription().find(std::to_string(c.responseCode) + " 5.1.1"), std::string::npos)
                << error.localizedDescription();
        }
        EXPECT_EQ(error.localizedDescription().find(c.password), std::string::npos);
    }
    EXPECT_EQ(sink->messages().size(), 1u);
}

TEST(SMTPTransferTest, ASinkThatIsDownIsAFailureNamingTheServer)
{
    auto sink = SMTPSink::start();
    auto settings = sinkSettings(*sink);
    sink->process->stop();
    const auto result = svc::sendMail(htmlMailWithImage("Down"), settings);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().userInfo[svc::kMailCurlCodeKey].integerValue(), CURLE_COULDNT_CONNECT);
    EXPECT_NE(result.error().localizedDescription().find("127.0.0.1:" + std::to_string(sink->port)), std::string::npos);
}

}  // namespace
