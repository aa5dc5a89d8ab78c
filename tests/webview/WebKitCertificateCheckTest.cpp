#include "webview/WebKitCertificateCheck.h"

#include "support/SettingsFile.h"
#include "support/loopback/TestServers.h"

#include "network/NetworkErrors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string certificateChain(const std::string& name)
{
    std::ifstream in(testing_support::testCertificatesFolder() + "/" + name + ".pem");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The verifier may add the trust of the CA of `network_ca_file` to what
// WebKit found only of an unknown issuer; every other finding refuses even
// a chain the verifier accepts.
TEST(WebKitCertificateCheck, TheVerifierAddsTrustAndLiftsNoOtherFinding)
{
    testing_support::writeSettingsFile("network_ca_file = " + testing_support::testCertificatesFolder() + "/ca.pem\n");
    const std::string good = certificateChain("localhost");
    ASSERT_FALSE(good.empty());
    const GTlsCertificateFlags unknownIssuer = G_TLS_CERTIFICATE_UNKNOWN_CA;
    EXPECT_TRUE(ui::checkRefusedCertificate(unknownIssuer, good, "localhost").ok());
    EXPECT_TRUE(ui::checkRefusedCertificate(GTlsCertificateFlags(0), good, "localhost").ok());

    const struct {
        unsigned flags;
        int64_t code;
        std::string why;
    } findings[] = {
        {G_TLS_CERTIFICATE_NOT_ACTIVATED, net::kTLSErrorCertificateNotYetValid, "not yet valid"},
        {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_UNKNOWN_CA, net::kTLSErrorCertificateExpired, "expired"},
        {G_TLS_CERTIFICATE_BAD_IDENTITY, net::kTLSErrorBadCertificate, "not for this host"},
        {G_TLS_CERTIFICATE_REVOKED | G_TLS_CERTIFICATE_UNKNOWN_CA, net::kTLSErrorBadCertificate, "revoked"},
        {G_TLS_CERTIFICATE_INSECURE, net::kTLSErrorBadCertificate, "insecure"},
        {G_TLS_CERTIFICATE_GENERIC_ERROR, net::kTLSErrorBadCertificate, "unusable"},
        {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_INSECURE, net::kTLSErrorCertificateExpired, "expired, insecure"},
    };
    for (const auto& finding : findings) {
        const auto checked = ui::checkRefusedCertificate(GTlsCertificateFlags(finding.flags), good, "localhost");
        ASSERT_FALSE(checked.ok()) << finding.why << " was lifted";
        EXPECT_EQ(checked.error().domain, net::kOSStatusErrorDomain);
        EXPECT_EQ(checked.error().code, finding.code) << finding.why;
        EXPECT_EQ(checked.error().localizedDescription(),
                  "TLS with localhost: certificate rejected: " + finding.why + " (found by WebKit)");
    }

    // What the verifier refuses stays refused when WebKit found only the
    // unknown issuer (it reads the common name where there is no subjectAltName).
    const auto noName = ui::checkRefusedCertificate(unknownIssuer, certificateChain("no-san"), "localhost");
    ASSERT_FALSE(noName.ok());
    EXPECT_EQ(noName.error().localizedDescription(), "TLS with localhost: certificate rejected: hostname mismatch");
}

}  // namespace
