#include "network/HTTPAuthentication.h"
#include "network/HTTPDigest.h"
#include "network/NetworkErrors.h"

#include <gtest/gtest.h>

namespace {

using net::HTTPAuthentication;

net::HTTPMessage challengeResponse(int status, const std::string& value)
{
    auto message = net::HTTPMessage::response();
    message.setStatus("HTTP/1.1", status, "HTTP/1.1 " + std::to_string(status) + " X");
    message.headerFields().add(status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate", value);
    return message;
}

net::HTTPMessage getRequest(const std::string& url)
{
    return net::HTTPMessage::request("GET", *fnd::URL::parse(url)).value();
}

TEST(HTTPAuthenticationAnswerTest, DigestResponsesMatchThePublishedExamples)
{
    struct Case {
        std::map<std::string, std::string> challenge;
        net::DigestRequest request;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // The classic MD5, qop "auth" example.
        {{{"realm", "testrealm@host.com"}, {"nonce", "dcd98b7102dd2f0e8b11d0f600bfb0c093"}, {"qop", "auth,auth-int"}},
         {"Mufasa", "Circle Of Life", "GET", "/dir/index.html", "0a4f113b", 1},
         "6629fae49393a05397450978507c4ef1"},
        // RFC 7616's pair, SHA-256 and MD5 over the same exchange.
        {{{"realm", "http-auth@example.org"},
          {"nonce", "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v"},
          {"qop", "auth"},
          {"algorithm", "SHA-256"}},
         {"Mufasa", "Circle of Life", "GET", "/dir/index.html", "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", 1},
         "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
        {{{"realm", "http-auth@example.org"},
          {"nonce", "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v"},
          {"qop", "auth"},
          {"algorithm", "MD5"}},
         {"Mufasa", "Circle of Life", "GET", "/dir/index.html", "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", 1},
         "8ca523f5e9506fed4657c9700eebdbec"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(net::digestResponse(test.challenge, test.request), test.expected) << test.expected;

    // Only auth-int offered, or an unknown algorithm: no answer rather than a wrong one.
    net::DigestRequest any{"u", "p", "GET", "/", "c", 1};
    EXPECT_FALSE(net::digestResponse({{"nonce", "n"}, {"qop", "auth-int"}}, any));
    EXPECT_FALSE(net::digestResponse({{"nonce", "n"}, {"algorithm", "SHA-512-256"}}, any));
    // Without qop, the older form carries no nc or cnonce.
    auto old = net::digestAuthorization({{"realm", "r"}, {"nonce", "n"}}, any);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->find("cnonce"), std::string::npos);
    EXPECT_EQ(old->find("nc="), std::string::npos);
}

TEST(HTTPAuthenticationAnswerTest, CredentialsAreWrittenForTheChallengeScheme)
{
    const net::HTTPCredentials credentials{"user", "pass", std::nullopt};
    auto basic = HTTPAuthentication::fromResponse(challengeResponse(401, "Basic realm=\"r\""));
    auto request = getRequest("http://h.test/a?b=1");
    ASSERT_TRUE(basic->applyCredentials(credentials, request));
    EXPECT_EQ(request.headerField("Authorization"), "Basic dXNlcjpwYXNz");

    auto proxy = HTTPAuthentication::fromResponse(challengeResponse(407, "Basic realm=\"p\""));
    auto proxied = getRequest("http://h.test/");
    ASSERT_TRUE(proxy->applyCredentials(net::HTTPCredentials{"", "", std::nullopt}, proxied));
    EXPECT_EQ(proxied.headerField("Proxy-Authorization"), "Basic Og==");
    EXPECT_FALSE(proxied.headerField("Authorization"));

    auto digest = HTTPAuthentication::fromResponse(
        challengeResponse(401, "Digest realm=\"r\", nonce=\"abc\", qop=\"auth\", opaque=\"o\""));
    ASSERT_TRUE(digest->applyCredentials(credentials, request));
    const std::string first = *request.headerField("Authorization");
    EXPECT_NE(first.find("uri=\"/a?b=1\""), std::string::npos) << first;
    EXPECT_NE(first.find("nc=00000001"), std::string::npos) << first;
    EXPECT_NE(first.find("opaque=\"o\""), std::string::npos) << first;
    ASSERT_TRUE(digest->applyCredentials(credentials, request));
    EXPECT_NE(request.headerField("Authorization")->find("nc=00000002"), std::string::npos)
        << "a nonce used again counts up";

    auto unsupported = HTTPAuthentication::fromResponse(challengeResponse(401, "OAuth realm=\"r\""));
    EXPECT_FALSE(unsupported->applyCredentials(credentials, request));
}

TEST(HTTPAuthenticationAnswerTest, AChallengeAfterCredentialsJudgesThem)
{
    const net::HTTPCredentials credentials{"user", "wrong", std::nullopt};
    auto request = getRequest("http://h.test/");

    auto basic = HTTPAuthentication::fromResponse(challengeResponse(401, "Basic realm=\"r\""));
    basic->readResponse(challengeResponse(401, "Basic realm=\"r\""));
    EXPECT_TRUE(basic->isValid()) << "nothing was sent yet";
    basic->applyCredentials(credentials, request);
    basic->readResponse(challengeResponse(401, "Basic realm=\"r\""));
    ASSERT_FALSE(basic->isValid());
    EXPECT_EQ(basic->invalidReason()->domain, net::kHTTPStreamErrorDomain);
    EXPECT_EQ(basic->invalidReason()->code, net::kHTTPErrorBadPassword);

    auto digest = HTTPAuthentication::fromResponse(challengeResponse(401, "Digest realm=\"r\", nonce=\"old\""));
    digest->applyCredentials(credentials, request);
    digest->readResponse(challengeResponse(401, "Digest realm=\"r\", nonce=\"new\", stale=TRUE"));
    ASSERT_TRUE(digest->isValid()) << "a stale nonce is renewed, not a refusal";
    digest->applyCredentials(credentials, request);
    EXPECT_NE(request.headerField("Authorization")->find("nonce=\"new\""), std::string::npos);
    digest->readResponse(challengeResponse(401, "Digest realm=\"r\", nonce=\"newer\""));
    ASSERT_FALSE(digest->isValid());
    EXPECT_EQ(digest->invalidReason()->code, net::kHTTPErrorBadPassword);
}

}  // namespace

#include "foundation/Base64.h"

namespace {

TEST(HTTPAuthenticationAnswerTest, NTLMNegotiatesThenAuthenticatesOnce)
{
    auto ntlm = HTTPAuthentication::fromResponse(challengeResponse(401, "NTLM"));
    ASSERT_TRUE(ntlm && ntlm->requiresAccountDomain());
    auto request = getRequest("http://h.test/");
    EXPECT_FALSE(ntlm->applyCredentials(net::HTTPCredentials{"User", "Password", std::nullopt}, request))
        << "NTLM needs a domain";
    const net::HTTPCredentials credentials{"User", "Password", "Domain"};
    ASSERT_TRUE(ntlm->applyCredentials(credentials, request));
    // "NTLMSSP\0" and message type 1.
    EXPECT_EQ(request.headerField("Authorization")->rfind("NTLM TlRMTVNTUAABAAAA", 0), 0u);

    const std::vector<uint8_t> serverChallenge = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0, 2,    0,    0, 0, 0, 0,
                                                  0,   0,   32,  0,   0,   0,   5,   2, 0x89, 0xa2, 1, 2, 3, 4,
                                                  5,   6,   7,   8,   0,   0,   0,   0, 0,    0,    0, 0};
    ntlm->readResponse(challengeResponse(401, "NTLM " + fnd::Base64::encode(serverChallenge)));
    ASSERT_TRUE(ntlm->isValid()) << "its own challenge is the handshake going on";
    ASSERT_TRUE(ntlm->applyCredentials(credentials, request));
    EXPECT_EQ(request.headerField("Authorization")->rfind("NTLM TlRMTVNTUAADAAAA", 0), 0u);

    ntlm->readResponse(challengeResponse(401, "NTLM"));
    ASSERT_FALSE(ntlm->isValid()) << "challenged after the authenticate message: refused";
    EXPECT_EQ(ntlm->invalidReason()->code, net::kHTTPErrorBadPassword);
}

}  // namespace
