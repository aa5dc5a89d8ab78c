#include "FCRequestTestSupport.h"

namespace {
// The request support is opened in this file's own namespace: the transfer
// tests compiled after it in a batch have a support of the same names.
namespace request_extension_test {

using namespace request_test;

constexpr double kExpiresAt = 1900000000;

class FCRequestExtensionTest : public RequestTest {
protected:
    // `count` "me" requests on one connection, run to their end.
    Calls runMe(size_t count)
    {
        Calls calls;
        auto connection = FCRequestConnection::init();
        for (size_t index = 0; index < count; ++index)
            connection->addRequest(FCRequest::requestForMe(), calls.handler(static_cast<int>(index)));
        run(connection, calls, count);
        return calls;
    }
};

TEST_F(FCRequestExtensionTest, ADueTokenIsExtendedAlongTheRequest)
{
    auto session = openActiveSession(2 * kDay);
    fake->setExtensionReply(kRequestToken,
                            fnd::Value::dictionary({{"access_token", "T3"}, {"expires_at", kExpiresAt}}));
    const Calls calls = runMe(1);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_FALSE(calls[0].error) << calls[0].error->localizedDescription();
    EXPECT_EQ(resultValue(calls[0])["name"], fnd::Value("Test User"));

    const auto batches = graphRequests("/");
    ASSERT_EQ(batches.size(), 1u);
    const fnd::Value entries = batchEntries(batches[0]);
    ASSERT_EQ(entries.count(), 2u);
    EXPECT_TRUE(entries[1]["relative_url"].string().starts_with("method/auth.extendSSOAccessToken?"));
    EXPECT_EQ(entries[1]["method"], fnd::Value("GET"));

    EXPECT_EQ(session->state(), FCSessionStateOpenTokenExtended);
    EXPECT_EQ(session->accessToken(), "T3");
    EXPECT_EQ(session->expirationDate(), fnd::Date::fromTimeIntervalSince1970(kExpiresAt));
    EXPECT_EQ(FCSessionTokenCachingStrategy().fetchTokenInformation()[FCTokenInformationTokenKey], fnd::Value("T3"));

    // The next request carries the new token and, refreshed now, no extension.
    ASSERT_FALSE(runMe(1)[0].error);
    const auto singles = graphRequests("/me");
    ASSERT_EQ(singles.size(), 1u);
    EXPECT_EQ(queryValue(singles[0], "access_token"), "T3");
    EXPECT_EQ(graphRequests("/").size(), 1u);
}

TEST_F(FCRequestExtensionTest, AnAttemptIsNotRepeatedWithinAnHour)
{
    auto session = openActiveSession(2 * kDay);
    // The service answers without a new expiry: the token stays as it was.
    fake->setExtensionReply(kRequestToken, fnd::Value::dictionary({{"access_token", "T3"}}));
    ASSERT_FALSE(runMe(1)[0].error);
    ASSERT_FALSE(runMe(1)[0].error);
    EXPECT_EQ(graphRequests("/").size(), 1u);
    EXPECT_EQ(graphRequests("/me").size(), 1u);
    EXPECT_EQ(session->accessToken(), kRequestToken);
}

TEST_F(FCRequestExtensionTest, AnExtensionReplyWithoutAUsableExpiryOrTokenChangesNothing)
{
    const fnd::Value replies[] = {
        fnd::Value::dictionary({{"access_token", "T3"}}),
        fnd::Value::dictionary({{"access_token", "T3"}, {"expires_at", 0}}),
        fnd::Value::dictionary({{"access_token", 12345}, {"expires_at", kExpiresAt}}),
    };
    for (const fnd::Value& reply : replies) {
        SCOPED_TRACE(reply.description());
        auto session = openActiveSession(2 * kDay);
        fake->setExtensionReply(kRequestToken, reply);
        const fnd::Value cachedBefore = FCSessionTokenCachingStrategy().fetchTokenInformation();
        const std::optional<fnd::Date> expiryBefore = session->expirationDate();
        ASSERT_FALSE(runMe(1)[0].error);
        EXPECT_EQ(session->state(), FCSessionStateOpen);
        EXPECT_EQ(session->accessToken(), kRequestToken);
        EXPECT_EQ(session->expirationDate(), expiryBefore);
        EXPECT_EQ(FCSessionTokenCachingStrategy().fetchTokenInformation(), cachedBefore);
        startOver();
    }
    EXPECT_EQ(graphRequests("/").size(), 3u);
}

TEST_F(FCRequestExtensionTest, AFullConnectionOrARestCallGetsNoExtension)
{
    openActiveSession(2 * kDay);
    ASSERT_EQ(runMe(49).size(), 49u);
    ASSERT_EQ(graphRequests("/").size(), 1u);
    EXPECT_EQ(batchEntries(graphRequests("/")[0]).count(), 50u);

    startOver();
    openActiveSession(2 * kDay);
    ASSERT_EQ(runMe(50).size(), 50u);
    ASSERT_EQ(graphRequests("/").size(), 2u);
    EXPECT_EQ(batchEntries(graphRequests("/")[1]).count(), 50u);

    // A REST call on a due session goes alone.
    startOver();
    auto session = openActiveSession(2 * kDay);
    const Call rest = runOne(FCRequest::initWithSessionRestMethod(session, "auth.extendSSOAccessToken", {}, ""));
    EXPECT_FALSE(rest.error);
    EXPECT_EQ(graphRequests("/").size(), 2u);
    EXPECT_EQ(fake->requestsTo(FacebookFakeService::kRESTName, "/method/auth.extendSSOAccessToken").size(), 1u);
}

}  // namespace request_extension_test
}  // namespace
