#include "NetworkTestSupport.h"

#include "network/NetworkErrors.h"
#include "network/ProxySettings.h"
#include "network/TLSClientContext.h"
#include "network/TLSSession.h"
#include "network/URLConnection.h"
#include "network/URLErrors.h"

#include "support/LoweredOpenSSL.h"
#include "support/TestHome.h"
#include "support/loopback/TLSCaseServers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <openssl/ssl.h>
#include <set>
#include <sstream>

using namespace network_test;

namespace {

// One server and the name asked of it: accepted (code 0) with the page the
// server sends, or refused with that OSStatus and a description that names
// the host and `reason`.
struct TLSCase {
    const char* server;
    const char* host;
    int64_t code;
    const char* reason;
};

// Certificates (the servers are named after their leaves, see
// mint_test_certificates.py), each judged by the handshake and by the verifier.
const TLSCase kCertificateCases[] = {
    {"localhost", "localhost", 0, ""},
    {"localhost", "127.0.0.1", 0, ""},
    {"wildcard", "x.wild.test", 0, ""},
    {"chained", "localhost", 0, ""},
    {"rsa2048", "localhost", 0, ""},
    {"no-san", "localhost", net::kTLSErrorBadCertificate, "hostname mismatch"},
    {"client-auth-only", "localhost", net::kTLSErrorBadCertificate, "unsuitable certificate purpose"},
    {"cert-sign-only", "localhost", net::kTLSErrorBadCertificate, "unsuitable certificate purpose"},
    {"sha1", "localhost", net::kTLSErrorBadCertificate, "CA signature digest algorithm too weak"},
    {"md5", "localhost", net::kTLSErrorBadCertificate, "CA signature digest algorithm too weak"},
    {"rsa1024", "localhost", net::kTLSErrorBadCertificate, "EE certificate key too weak"},
    {"expired", "localhost", net::kTLSErrorCertificateExpired, "certificate has expired"},
    {"not-yet-valid", "localhost", net::kTLSErrorCertificateNotYetValid, "certificate is not yet valid"},
    {"wronghost", "localhost", net::kTLSErrorBadCertificate, "hostname mismatch"},
    {"self-signed", "localhost", net::kTLSErrorUnknownRoot, "self-signed certificate"},
    {"untrusted", "localhost", net::kTLSErrorUnknownRoot, "unable to get local issuer certificate"},
    {"incomplete-chain", "localhost", net::kTLSErrorUnknownRoot, "unable to get local issuer certificate"},
    {"not-a-ca-issuer", "localhost", net::kTLSErrorBadCertificate, "invalid CA certificate"},
    {"ip-in-cn", "127.0.0.1", net::kTLSErrorBadCertificate, "IP address mismatch"},
    {"wildcard", "a.b.wild.test", net::kTLSErrorBadCertificate, "hostname mismatch"},
    {"bad-wildcards", "a.test", net::kTLSErrorBadCertificate, "hostname mismatch"},
    {"bad-wildcards", "foo.wild.test", net::kTLSErrorBadCertificate, "hostname mismatch"},
};

// Servers that offer only what the floor refuses, with a good certificate.
const TLSCase kProtocolCases[] = {
    {"tls1.0-only", "localhost", net::kTLSErrorGeneric, "protocol version"},
    {"tls1.1-only", "localhost", net::kTLSErrorGeneric, "protocol version"},
    {"dhe1024-only", "localhost", net::kTLSErrorGeneric, "dh key too small"},
    {"null-cipher-only", "localhost", net::kTLSErrorGeneric, "handshake failure"},
    {"anonymous-only", "localhost", net::kTLSErrorGeneric, "handshake failure"},
    // No suite the client offers is one the server takes, and no signature
    // algorithm: the server ends the handshake.
    {"rsa-key-exchange-only", "localhost", net::kTLSErrorGeneric, "handshake failure"},
    {"sha1-signatures-only", "localhost", net::kTLSErrorGeneric, "handshake failure"},
};

std::vector<TLSCase> everyCase()
{
    std::vector<TLSCase> cases(std::begin(kCertificateCases), std::end(kCertificateCases));
    cases.insert(cases.end(), std::begin(kProtocolCases), std::end(kProtocolCases));
    return cases;
}

std::string describe(const TLSCase& c) { return std::string(c.server) + " as " + c.host; }

class TLSRefusalTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::set<std::string> names;
        for (const auto& c : everyCase())
            names.insert(c.server);
        servers_ = testing_support::TLSCaseServers::start({names.begin(), names.end()});
    }
    static void TearDownTestSuite() { servers_.reset(); }
    void SetUp() override { trustTestCA(); }

    static std::string url(const TLSCase& c, const std::string& path)
    {
        return "https://" + std::string(c.host) + ":" + std::to_string(servers_->port(c.server)) + path;
    }
    // Whether the server heard the request (one line more, for it and `path`)
    // or nothing at all since `before` lines.
    static void expectHeard(const TLSCase& c, size_t before, const std::string& path)
    {
        const auto requests = servers_->requests();
        const std::vector<std::string> since(requests.begin() + long(std::min(before, requests.size())),
                                             requests.end());
        if (c.code == 0)
            EXPECT_EQ(since, std::vector<std::string>{std::string(c.server) + " GET " + path}) << describe(c);
        else
            EXPECT_TRUE(since.empty()) << describe(c) << " heard " << testing::PrintToString(since);
    }

    static std::unique_ptr<testing_support::TLSCaseServers> servers_;
};

std::unique_ptr<testing_support::TLSCaseServers> TLSRefusalTable::servers_;

void expectRefusal(const TLSCase& c, const std::optional<fnd::Error>& error)
{
    if (!error) {
        ADD_FAILURE() << describe(c) << " was accepted";
        return;
    }
    EXPECT_EQ(error->domain, net::kOSStatusErrorDomain) << describe(c);
    EXPECT_EQ(error->code, c.code) << describe(c) << ": " << error->localizedDescription();
    EXPECT_NE(error->localizedDescription().find(std::string("TLS handshake with ") + c.host + ": "), std::string::npos)
        << describe(c) << ": " << error->localizedDescription();
    EXPECT_NE(error->localizedDescription().find(c.reason), std::string::npos)
        << describe(c) << ": " << error->localizedDescription();
}

TEST_F(TLSRefusalTable, AStreamRefusesEveryBadCaseWithItsCodeBeforeItSendsTheRequest)
{
    for (const auto& c : everyCase()) {
        const size_t before = servers_->requests().size();
        auto outcome = run(makeStream(url(c, "/stream")));
        if (c.code == 0) {
            EXPECT_FALSE(outcome.error) << describe(c) << ": " << outcome.error->localizedDescription();
            EXPECT_EQ(outcome.status(), 200) << describe(c);
            EXPECT_NE(outcome.body.find(std::string("<title>") + c.server + "</title>"), std::string::npos)
                << describe(c);
        } else {
            expectRefusal(c, outcome.error);
        }
        expectHeard(c, before, "/stream");
    }
}

// The hello offers the extended master secret and encrypt-then-MAC, which
// keep a TLS 1.2 session bound to its own handshake and CBC records checked
// before they are decrypted.
TEST_F(TLSRefusalTable, TheHelloOffersTheExtendedMasterSecretAndEncryptThenMAC)
{
    using testing_support::TLSCaseServers;
    const size_t before = servers_->hellos().size();
    const TLSCase good = kCertificateCases[0];
    auto outcome = run(makeStream(url(good, "/hello")));
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
    const auto hellos = servers_->hellos();
    ASSERT_EQ(hellos.size(), before + 1);
    EXPECT_EQ(hellos.back().server, good.server);
    EXPECT_TRUE(hellos.back().offers(TLSCaseServers::kExtendedMasterSecret))
        << testing::PrintToString(hellos.back().extensions);
    EXPECT_TRUE(hellos.back().offers(TLSCaseServers::kEncryptThenMac))
        << testing::PrintToString(hellos.back().extensions);
}

// A URL load reports a refused certificate as untrusted and any other refused
// handshake as a failed secure connection, the stream's error beneath.
TEST_F(TLSRefusalTable, AURLLoadRefusesEveryBadCaseWithItsCode)
{
    net::URLConnection::setResolver(std::make_shared<LoopbackResolver>());
    net::URLConnection::setProxySettings(net::ProxySettings::fromEnvironment({}));
    for (const auto& c : everyCase()) {
        const size_t before = servers_->requests().size();
        net::URLRequest request;
        request.setURL(fnd::URL::parse(url(c, "/url")));
        const auto result = net::URLConnection::sendSynchronousRequest(request);
        if (c.code == 0) {
            EXPECT_FALSE(result.error) << describe(c) << ": " << result.error->localizedDescription();
            EXPECT_EQ(result.response ? result.response->statusCode() : 0, 200) << describe(c);
        } else if (!result.error) {
            ADD_FAILURE() << describe(c) << " was accepted";
        } else {
            EXPECT_EQ(result.error->domain, net::kURLErrorDomain) << describe(c);
            EXPECT_EQ(result.error->code,
                      c.code == net::kTLSErrorGeneric ? net::kURLErrorSecureConnectionFailed
                                                      : net::kURLErrorServerCertificateUntrusted)
                << describe(c) << ": " << result.error->localizedDescription();
            EXPECT_EQ(result.error->userInfo[net::kURLErrorUnderlyingErrorKey].string(),
                      std::string(net::kOSStatusErrorDomain) + " " + std::to_string(c.code))
                << describe(c);
            EXPECT_NE(result.error->localizedDescription().find(c.reason), std::string::npos)
                << describe(c) << ": " << result.error->localizedDescription();
        }
        expectHeard(c, before, "/url");
    }
    net::URLConnection::setResolver(nullptr);
    net::URLConnection::setProxySettings(nullptr);
}

// The verifier the web view asks, given the chain each server sends, judges
// it as the handshake did.
TEST_F(TLSRefusalTable, TheVerifierJudgesEveryChainAsTheHandshakeDoes)
{
    for (const auto& c : kCertificateCases) {
        std::ifstream in(testing_support::testCertificatesFolder() + "/" + c.server + ".pem");
        std::stringstream chain;
        chain << in.rdbuf();
        ASSERT_FALSE(chain.str().empty()) << c.server;
        const auto verified = net::TLSSession::verifyCertificateChain(chain.str(), c.host);
        if (c.code == 0) {
            EXPECT_TRUE(verified.ok()) << describe(c) << ": " << verified.error().localizedDescription();
            continue;
        }
        if (verified.ok()) {
            ADD_FAILURE() << describe(c) << " was accepted";
            continue;
        }
        EXPECT_EQ(verified.error().code, c.code) << describe(c) << ": " << verified.error().localizedDescription();
        EXPECT_EQ(verified.error().localizedDescription(),
                  std::string("TLS with ") + c.host + ": certificate rejected: " + c.reason)
            << describe(c);
    }
}

// OpenSSL reads the machine's configuration once per process, so the table
// runs again in a child whose configuration lowers the library's defaults as
// far as they go; the client's floor must not move.
TEST(TLSMachineConfiguration, AConfigurationThatLowersTheDefaultsLowersNothing)
{
    testing_support::expectPassUnderLoweredOpenSSL(
        "TLSRefusalTable.*:LoweredOpenSSLDefaults.*",
        {"LoweredOpenSSLDefaults.AreInForce", "LoweredOpenSSLDefaults.TheFloorRaisesThemAgain"});
}

// In that child: a context made without the floor takes the lowered
// defaults, so the table there meets them.
TEST(LoweredOpenSSLDefaults, AreInForce)
{
    if (!testing_support::underLoweredOpenSSL())
        GTEST_SKIP() << "runs as the child of TLSMachineConfiguration";
    testing_support::expectLoweredDefaultsInForce();
}

// The floor every client context takes raises each of them again (and,
// outside that child, holds over the library's own defaults).
TEST(LoweredOpenSSLDefaults, TheFloorRaisesThemAgain)
{
    using namespace testing_support;
    SSLContext floored(SSL_CTX_new(TLS_client_method()));
    ASSERT_TRUE(floored);
    ASSERT_TRUE(net::applyTLSFloor(floored.get()));
    EXPECT_EQ(SSL_CTX_get_security_level(floored.get()), 2);
    EXPECT_EQ(SSL_CTX_get_min_proto_version(floored.get()), TLS1_2_VERSION);
    EXPECT_FALSE(offersCipherSuite(floored.get(), kNullCipherSuite));
    EXPECT_FALSE(offersCipherSuite(floored.get(), kRSAKeyExchangeSuite));
    EXPECT_TRUE(offersCipherSuite(floored.get(), "ECDHE-ECDSA-AES256-GCM-SHA384"));
    EXPECT_EQ(SSL_CTX_get_options(floored.get()) & kLoweredOptions, 0u);
    EXPECT_EQ(SSL_CTX_get_options(floored.get()) & kFloorOptions, kFloorOptions);
}

}  // namespace
