#include "network/HTTPAuthentication.h"

#include <gtest/gtest.h>

namespace {

using net::HTTPAuthentication;

net::HTTPMessage response(int status, const char* field, std::vector<std::string> values)
{
    auto message = net::HTTPMessage::response();
    message.setStatus("HTTP/1.1", status, "HTTP/1.1 " + std::to_string(status) + " X");
    for (auto& value : values)
        message.headerFields().add(field, value);
    return message;
}

TEST(HTTPAuthenticationTest, TheStrongestSupportedSchemeIsChosen)
{
    struct Case {
        int status;
        const char* field;
        std::vector<std::string> values;
        std::optional<std::string> scheme;  // nothing: no challenge at all
        bool valid = true;
        std::optional<std::string> realm = std::nullopt;
        bool needsDomain = false;
    };
    const Case cases[] = {
        {401, "WWW-Authenticate", {"Basic realm=\"Kestrova\""}, "Basic", true, "Kestrova"},
        {401, "WWW-Authenticate", {"basic realm=plain"}, "Basic", true, "plain"},
        {401,
         "WWW-Authenticate",
         {"Basic realm=\"a\", Digest realm=\"b, with comma\", nonce=\"n\", qop=\"auth\""},
         "Digest",
         true,
         "b, with comma"},
        {401,
         "WWW-Authenticate",
         {"Basic realm=\"a\"", "NTLM", "Digest realm=\"b\""},
         "NTLM",
         true,
         std::nullopt,
         true},
        {401, "WWW-Authenticate", {"Negotiate abc==, NTLM"}, "NTLM", true, std::nullopt, true},
        {401, "WWW-Authenticate", {"OAuth realm=\"x\""}, "OAuth", false, "x"},
        {401, "WWW-Authenticate", {}, std::nullopt},
        {401, "WWW-Authenticate", {"  "}, std::nullopt},
        {407, "Proxy-Authenticate", {"Basic realm=\"tinyproxy\""}, "Basic", true, "tinyproxy"},
        {407, "WWW-Authenticate", {"Basic realm=\"server\""}, std::nullopt},
        {200, "WWW-Authenticate", {"Basic realm=\"server\""}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto auth = HTTPAuthentication::fromResponse(response(c.status, c.field, c.values));
        std::string label = std::to_string(c.status) + " " + (c.values.empty() ? "(none)" : c.values[0]);
        ASSERT_EQ(auth.has_value(), c.scheme.has_value()) << label;
        if (!auth)
            continue;
        EXPECT_EQ(auth->scheme(), *c.scheme) << label;
        EXPECT_EQ(auth->isValid(), c.valid) << label;
        EXPECT_EQ(auth->realm(), c.realm) << label;
        EXPECT_EQ(auth->requiresAccountDomain(), c.needsDomain) << label;
        EXPECT_EQ(auth->requiresUsernameAndPassword(), c.valid) << label;
        EXPECT_EQ(auth->isProxy(), c.status == 407) << label;
        if (!c.valid) {
            ASSERT_TRUE(auth->invalidReason());
            EXPECT_NE(auth->invalidReason()->localizedDescription().find("unsupported"), std::string::npos);
        }
    }
}

TEST(HTTPAuthenticationTest, ChallengeParametersAreUnquoted)
{
    auto challenges =
        HTTPAuthentication::parseChallenges({R"(Digest Realm="r\"q", nonce=abc, opaque="o=1", Negotiate dGVzdA==)"});
    ASSERT_EQ(challenges.size(), 2u);
    EXPECT_EQ(challenges[0].params.at("realm"), "r\"q");
    EXPECT_EQ(challenges[0].params.at("nonce"), "abc");
    EXPECT_EQ(challenges[0].params.at("opaque"), "o=1");
    EXPECT_EQ(challenges[1].scheme, "Negotiate");
    EXPECT_EQ(challenges[1].token68, "dGVzdA==");
}

}  // namespace
