#include "WebViewTestSupport.h"

#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/loopback/TLSCaseServers.h"

#include "network/URLErrors.h"

#include <set>

using webview_test::WebViewTest;

namespace {

// A page on one of the TLS case servers (tls_case_server.py): loaded (code 0)
// or failed with that URL error code. A certificate refused is -1202 (not
// trusted), a handshake refused -1200 (no secure connection).
struct WebViewTLSCase {
    const char* server;
    const char* host;
    int64_t code;
};

// Certificates, the refusals first: WebKit keeps a certificate allowed for
// its host, and the incomplete chain's leaf is the chained server's.
const WebViewTLSCase kCertificateCases[] = {
    // The web engine reads the common name where there is no subjectAltName;
    // the verifier it asks about the test CA does not.
    {"no-san", "localhost", net::kURLErrorServerCertificateUntrusted},
    {"client-auth-only", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    // GnuTLS itself ends the handshake of a key its certificate does not
    // allow to sign it.
    {"cert-sign-only", "127.0.0.1", net::kURLErrorSecureConnectionFailed},
    {"sha1", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    {"md5", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    {"rsa1024", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    {"expired", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    {"not-yet-valid", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    {"wronghost", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    {"self-signed", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    {"untrusted", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    {"incomplete-chain", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    {"not-a-ca-issuer", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    {"ip-in-cn", "127.0.0.1", net::kURLErrorServerCertificateUntrusted},
    // Signed by the CA of `network_ca_file`.
    {"chained", "127.0.0.1", 0},
    {"rsa2048", "127.0.0.1", 0},
    {"localhost", "localhost", 0},
};

// A server with a good certificate, whose hellos are read.
constexpr const char* kHelloServer = "localhost";

// Servers below the floor, with a certificate of that CA.
const WebViewTLSCase kHandshakeCases[] = {
    {"tls1.0-only", "127.0.0.1", net::kURLErrorSecureConnectionFailed},
    {"tls1.1-only", "127.0.0.1", net::kURLErrorSecureConnectionFailed},
    {"dhe1024-only", "127.0.0.1", net::kURLErrorSecureConnectionFailed},
    {"null-cipher-only", "127.0.0.1", net::kURLErrorSecureConnectionFailed},
    {"anonymous-only", "127.0.0.1", net::kURLErrorSecureConnectionFailed},
    {"rsa-key-exchange-only", "127.0.0.1", net::kURLErrorSecureConnectionFailed},
    {"sha1-signatures-only", "127.0.0.1", net::kURLErrorSecureConnectionFailed},
};

class WebViewTLSRefusalTest : public WebViewTest {
protected:
    static void SetUpTestSuite()
    {
        WebViewTest::SetUpTestSuite();
        std::set<std::string> names;
        for (const auto& c : kCertificateCases)
            names.insert(c.server);
        for (const auto& c : kHandshakeCases)
            names.insert(c.server);
        names.insert(kHelloServer);
        servers_ = testing_support::TLSCaseServers::start({names.begin(), names.end()});
    }
    static void TearDownTestSuite()
    {
        servers_.reset();
        WebViewTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        WebViewTest::SetUp();
        testing_support::writeSettingsFile("network_ca_file = " + testing_support::testCertificatesFolder() +
                                           "/ca.pem\n");
    }

    // Loads the case's page and holds it to the case.
    void expectJudged(const WebViewTLSCase& c);

    static std::unique_ptr<testing_support::TLSCaseServers> servers_;
};

std::unique_ptr<testing_support::TLSCaseServers> WebViewTLSRefusalTest::servers_;

// A sign-in page is where a user types a password: a page whose server the
// client would refuse is refused here too, before the page's request is
// sent, with the connection error the screens show and one log line that
// names the host and why.
void WebViewTLSRefusalTest::expectJudged(const WebViewTLSCase& c)
{
    SCOPED_TRACE(std::string(c.server) + " as " + c.host);
    const std::string path = std::string("/") + c.server;
    const std::string url = "https://" + std::string(c.host) + ":" + std::to_string(servers_->port(c.server)) + path;
    const size_t heardBefore = servers_->requests().size();
    const size_t errorsBefore = delegate->errors.size();
    testing_support::LogCapture log;
    ASSERT_TRUE(load(url)) << "the load neither finished nor failed";
    const auto lines = log.stop();
    const auto heard = servers_->requests();
    const std::vector<std::string> heardNow(heard.begin() + long(heardBefore), heard.end());
    if (c.code == 0) {
        EXPECT_EQ(delegate->calls.back(), "finish");
        EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), c.server);
        EXPECT_EQ(heardNow, std::vector<std::string>{std::string(c.server) + " GET " + path});
        return;
    }
    ASSERT_EQ(delegate->errors.size(), errorsBefore + 1) << "not refused: the last call was " << delegate->calls.back();
    EXPECT_EQ(delegate->errors.back().domain, net::kURLErrorDomain);
    EXPECT_EQ(delegate->errors.back().code, c.code) << delegate->errors.back().localizedDescription();
    EXPECT_TRUE(heardNow.empty()) << testing::PrintToString(heardNow);
    const std::string named = c.code == net::kURLErrorServerCertificateUntrusted
        ? "WebView: TLS with " + std::string(c.host) + ": certificate rejected: "
        : "WebView: TLS handshake with " + std::string(c.host) + ": ";
    std::vector<std::string> refusals;
    for (const auto& line : lines)
        if (line.find("WebView: TLS") != std::string::npos)
            refusals.push_back(line);
    EXPECT_EQ(refusals.size(), 1u) << testing::PrintToString(lines);
    for (const auto& line : refusals)
        EXPECT_TRUE(line.starts_with(named) && line.size() > named.size()) << line;
}

TEST_F(WebViewTLSRefusalTest, ACertificateTheClientRefusesIsRefused)
{
    for (const auto& c : kCertificateCases)
        expectJudged(c);
}

// The web engine's TLS (GLib's backend on GnuTLS) has the client's floor.
TEST_F(WebViewTLSRefusalTest, AHandshakeBelowTheClientsFloorIsRefused)
{
    for (const auto& c : kHandshakeCases)
        expectJudged(c);
}

// The web engine's hello offers what the client's does: the extended master
// secret and encrypt-then-MAC (GnuTLS's "%COMPAT" would leave both out).
TEST_F(WebViewTLSRefusalTest, TheHelloOffersTheExtendedMasterSecretAndEncryptThenMAC)
{
    using testing_support::TLSCaseServers;
    const size_t before = servers_->hellos().size();
    const std::string url = "https://localhost:" + std::to_string(servers_->port(kHelloServer)) + "/" + kHelloServer;
    ASSERT_TRUE(load(url)) << "the load neither finished nor failed";
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), kHelloServer);
    const auto hellos = servers_->hellos();
    ASSERT_GT(hellos.size(), before);
    for (size_t i = before; i < hellos.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(hellos[i].extensions));
        EXPECT_EQ(hellos[i].server, kHelloServer);
        EXPECT_TRUE(hellos[i].offers(TLSCaseServers::kExtendedMasterSecret));
        EXPECT_TRUE(hellos[i].offers(TLSCaseServers::kEncryptThenMac));
    }
}

// The floor is no setting: a process started with a GnuTLS priority of its
// own that lets the old versions, weak keys and SHA-1 through, and leaves the
// extended master secret out, keeps it all the same.
TEST(WebViewTLSFloor, AProcessStartedWithAWeakerGnuTLSPriorityKeepsIt)
{
    const std::string log = testing_support::makeTempFolder("tls-floor") + "/child.log";
    testing_support::ChildProcess child(
        {"/proc/self/exe",
         "--gtest_filter=WebViewTLSRefusalTest.AHandshakeBelowTheClientsFloorIsRefused:"
         "WebViewTLSRefusalTest.TheHelloOffersTheExtendedMasterSecretAndEncryptThenMAC"},
        {"G_TLS_GNUTLS_PRIORITY=NORMAL:%COMPAT:+VERS-TLS1.1:+VERS-TLS1.0:%PROFILE_LOW"}, log);
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitExit(300), std::optional<int>(0)) << testing_support::readFileText(log);
    EXPECT_NE(testing_support::readFileText(log).find("[  PASSED  ] 2 tests"), std::string::npos)
        << testing_support::readFileText(log);
}

}  // namespace
