#include "NetworkTestSupport.h"

#include "network/NetworkErrors.h"

#include <gtest/gtest.h>

using namespace network_test;

namespace {

class TLSTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { trustTestCA(); }

    static Outcome get(const std::string& host, int port, bool validate, const std::string& path = "/host")
    {
        auto stream = makeStream("https://" + host + ":" + std::to_string(port) + path);
        stream->setValidatesCertificateChain(validate);
        return run(stream);
    }
};

TEST_F(TLSTest, TrustedLeavesByNameAndAddress)
{
    for (const char* host : {"localhost", "127.0.0.1"}) {
        auto outcome = get(host, nginx().https, true);
        ASSERT_FALSE(outcome.error) << host << ": " << outcome.error->localizedDescription();
        EXPECT_EQ(outcome.status(), 200) << host;
        EXPECT_EQ(outcome.body, host);
    }
}

TEST_F(TLSTest, TwoNamesOnOnePortGetTheirOwnLeaves)
{
    // Only SNI lets the server pick other.test's leaf; the wrong one would
    // fail the host check.
    auto other = get("other.test", nginx().https, true);
    ASSERT_FALSE(other.error) << other.error->localizedDescription();
    EXPECT_EQ(other.body, "other.test");
}

TEST_F(TLSTest, CertificateFailuresHaveTheirCodes)
{
    const std::pair<int, int64_t> cases[] = {
        {nginx().untrusted, net::kTLSErrorUnknownRoot},
        {nginx().expired, net::kTLSErrorCertificateExpired},
        {nginx().wrongHost, net::kTLSErrorBadCertificate},
    };
    for (const auto& [port, code] : cases) {
        auto refused = get("localhost", port, true);
        ASSERT_TRUE(refused.error) << code;
        EXPECT_EQ(refused.error->domain, net::kOSStatusErrorDomain);
        EXPECT_EQ(refused.error->code, code) << refused.error->localizedDescription();
        auto unchecked = get("localhost", port, false);
        ASSERT_FALSE(unchecked.error) << code << ": " << unchecked.error->localizedDescription();
        EXPECT_EQ(unchecked.status(), 200) << "validation off accepts it";
    }
}

TEST_F(TLSTest, APeerThatIsNotTLSFailsTheHandshake)
{
    // Plain HTTP on the other end answers the ClientHello with a 400 and closes.
    auto outcome = get("localhost", nginx().http, true);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, net::kOSStatusErrorDomain);
    EXPECT_TRUE(outcome.error->code == net::kTLSErrorGeneric || outcome.error->code == net::kTLSErrorClosedAbort)
        << outcome.error->code;
}

}  // namespace
