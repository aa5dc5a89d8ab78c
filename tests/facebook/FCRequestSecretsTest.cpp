#include "FCRequestTestSupport.h"

#include "support/LogCapture.h"

namespace {
// The request support is opened in this file's own namespace: the transfer
// tests compiled after it in a batch have a support of the same names.
namespace request_secrets_test {

using namespace request_test;

constexpr const char* kExtendedToken = "EAABextendedToken93";
constexpr const char* kNewToken = "EAABreauthorizedToken51";

class FCRequestSecretsTest : public RequestTest {};

TEST_F(FCRequestSecretsTest, NoTokenIsLoggedWhileOnlyTokensAreHidden)
{
    session_test::enableEveryLoggingBehaviorButAccessTokens();
    testing_support::LogCapture log;

    // An upload on a session due for extension: the new token comes in the reply.
    auto session = openActiveSession(2 * kDay);
    fake->setExtensionReply(kRequestToken,
                            fnd::Value::dictionary({{"access_token", kExtendedToken}, {"expires_at", 1900000000}}));
    Calls upload;
    auto connection = FCRequestConnection::init();
    auto request = FCRequest::requestForUploadPhoto(solidImage(4, 4));
    request->parameters().set("caption", std::string("Hello"));
    connection->addRequest(request, upload.handler());
    run(connection, upload);
    ASSERT_FALSE(upload[0].error) << upload[0].error->localizedDescription();
    ASSERT_EQ(session->accessToken(), kExtendedToken);

    // A reauthorisation check: another token as a parameter.
    bool answered = false;
    session->setPendingReauthorizationForTesting(
        {}, [&](const std::shared_ptr<FCSession>&, const std::optional<fnd::Error>&) { answered = true; });
    session->handleOpenURLReauthorize({{"access_token", kNewToken}}, kNewToken);
    ASSERT_TRUE(runUntil([&] { return answered; }));
    ASSERT_EQ(session->accessToken(), kNewToken);

    const std::string written = log.text();
    EXPECT_NE(written.find("ACCESS_TOKEN_REMOVED"), std::string::npos) << written;
    EXPECT_NE(written.find("Response"), std::string::npos);
    for (const char* token : {kRequestToken, kExtendedToken, kNewToken})
        EXPECT_EQ(written.find(token), std::string::npos) << token << " in:\n" << written;
}

}  // namespace request_secrets_test
}  // namespace
