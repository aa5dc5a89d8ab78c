#include "services/SMTPTransfer.h"

#include "services/MailError.h"

#include "MailTestSupport.h"
#include "support/LoweredOpenSSL.h"
#include "support/SettingsFile.h"
#include "support/loopback/TestServers.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

using namespace mail_test;
using testing_support::SMTPSink;

// A mail server over TLS (STARTTLS or smtps), the host the mail is sent to,
// and the outcome: sent, or refused with that libcurl code and a reason in
// the error's description.
struct MailTLSCase {
    const char* certificate;
    bool onlyTLS10;
    const char* host;
    long curlCode;  // CURLE_OK when sent
    const char* reason;
};

const MailTLSCase kCases[] = {
    {"localhost", false, "localhost", CURLE_OK, ""},
    {"localhost", false, "127.0.0.1", CURLE_OK, ""},
    // libcurl's own check would take the common name, "localhost".
    {"no-san", false, "localhost", CURLE_PEER_FAILED_VERIFICATION, "hostname mismatch"},
    {"wronghost", false, "localhost", CURLE_PEER_FAILED_VERIFICATION, "hostname mismatch"},
    {"rsa1024", false, "localhost", CURLE_PEER_FAILED_VERIFICATION, "EE certificate key too weak"},
    // The sink's TLS (asyncio's) closes without the alert that would say why.
    {"localhost", true, "localhost", CURLE_SSL_CONNECT_ERROR, "SSL_connect"},
};

std::string describe(const MailTLSCase& c, SMTPSink::TLS mode)
{
    return std::string(mode == SMTPSink::TLS::StartTLS ? "STARTTLS" : "smtps") + " with " + c.certificate +
        (c.onlyTLS10 ? " (TLS 1.0 only)" : "") + " as " + c.host;
}

class SMTPTransferTLS : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::writeSettingsFile("network_ca_file = " + testing_support::testCertificatesFolder() +
                                           "/ca.pem\n");
    }
    void TearDown() override { testing_support::writeSettingsFile(""); }
};

// A mail server must pass what the network layer's floor asks before the
// mail (or the password) goes to it.
TEST_F(SMTPTransferTLS, AServerBelowTheFloorGetsNoMail)
{
    for (const auto mode : {SMTPSink::TLS::StartTLS, SMTPSink::TLS::Implicit}) {
        for (const MailTLSCase& c : kCases) {
            SCOPED_TRACE(describe(c, mode));
            SMTPSink::Options options;
            options.tls = mode;
            options.certificate = c.certificate;
            options.onlyTLS10 = c.onlyTLS10;
            auto sink = SMTPSink::start(options);
            auto settings = sinkSettings(*sink);
            settings.url = std::string(mode == SMTPSink::TLS::StartTLS ? "smtp://" : "smtps://") + c.host + ":" +
                std::to_string(sink->port);
            settings.requireStartTLS = true;
            svc::OutgoingMail mail;
            mail.from = address("editor@example.test");
            mail.to = {address("friend@example.test")};
            mail.subject = "Over TLS";
            mail.body = "Sent through the floor.";
            mail.messageID = "tls@example.test";
            const auto result = svc::sendMail(mail, settings);
            if (c.curlCode == CURLE_OK) {
                EXPECT_TRUE(result.ok()) << result.error().localizedDescription();
                const auto messages = sink->messages();
                EXPECT_EQ(messages.size(), 1u);
                if (!messages.empty()) {
                    EXPECT_EQ(messages[0].header("Subject"), std::vector<std::string>{"Over TLS"});
                }
                continue;
            }
            EXPECT_TRUE(sink->messages().empty());
            if (result.ok()) {
                ADD_FAILURE() << "sent";
                continue;
            }
            const fnd::Error& error = result.error();
            EXPECT_EQ(error.domain, svc::kMailErrorDomain);
            EXPECT_EQ(error.code, svc::MailErrorSendFailed);
            EXPECT_EQ(error.userInfo[svc::kMailCurlCodeKey].integerValue(), c.curlCode) << error.localizedDescription();
            const std::string named =
                "Mail not sent: no secure connection to the mail server at " + settings.url + " (";
            EXPECT_TRUE(error.localizedDescription().starts_with(named)) << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find(c.reason), std::string::npos) << error.localizedDescription();
        }
    }
}

// A server that offers no STARTTLS, where the settings ask for it, gets no
// mail either: nothing goes to it in the clear.
TEST_F(SMTPTransferTLS, AServerWithoutSTARTTLSGetsNoMailWhenItIsRequired)
{
    auto sink = SMTPSink::start();
    auto settings = sinkSettings(*sink);
    settings.requireStartTLS = true;
    svc::OutgoingMail mail;
    mail.from = address("editor@example.test");
    mail.to = {address("friend@example.test")};
    mail.messageID = "clear@example.test";
    const auto result = svc::sendMail(mail, settings);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().userInfo[svc::kMailCurlCodeKey].integerValue(), CURLE_USE_SSL_FAILED);
    EXPECT_TRUE(result.error().localizedDescription().starts_with(
        "Mail not sent: no secure connection to the mail server at " + settings.url + " ("))
        << result.error().localizedDescription();
    EXPECT_TRUE(sink->messages().empty());
}

// OpenSSL reads the machine's configuration once per process: the table runs
// again in a child whose configuration lowers the library's defaults (and
// libcurl's with them) as far as they go.
TEST(SMTPTransferTLSMachineConfiguration, AConfigurationThatLowersTheDefaultsLowersNothing)
{
    testing_support::expectPassUnderLoweredOpenSSL(
        "SMTPTransferTLS.AServerBelowTheFloorGetsNoMail:SMTPTransferTLSLoweredDefaults.*",
        {"SMTPTransferTLS.AServerBelowTheFloorGetsNoMail", "SMTPTransferTLSLoweredDefaults.AreInForce"});
}

// In that child.
TEST(SMTPTransferTLSLoweredDefaults, AreInForce)
{
    if (!testing_support::underLoweredOpenSSL())
        GTEST_SKIP() << "runs as the child of SMTPTransferTLSMachineConfiguration";
    testing_support::expectLoweredDefaultsInForce();
}

}  // namespace
