#include "FCRequestTestSupport.h"

#include "facebook/session/FCSessionErrors.h"

namespace {
// The request support is opened in this file's own namespace: the transfer
// tests compiled after it in a batch have a support of the same names.
namespace reauthorize_check_test {

using namespace request_test;

constexpr const char* kReauthorizeToken = "EAABnewToken8";

struct ReauthorizeOutcome {
    int calls = 0;
    std::optional<fnd::Error> error;
};

class FCReauthorizeCheckTest : public RequestTest {
protected:
    // A pending reauthorisation of the active session answered with `token`.
    ReauthorizeOutcome answer(const std::shared_ptr<FCSession>& session, const std::optional<std::string>& token)
    {
        auto outcome = std::make_shared<ReauthorizeOutcome>();
        session->setPendingReauthorizationForTesting(
            {"publish_actions"}, [outcome](const std::shared_ptr<FCSession>&, const std::optional<fnd::Error>& error) {
                ++outcome->calls;
                outcome->error = error;
            });
        std::map<std::string, std::string, std::less<>> parameters{{"expires_in", "3600"}};
        if (token)
            parameters["access_token"] = *token;
        EXPECT_TRUE(session->handleOpenURLReauthorize(parameters, token));
        EXPECT_TRUE(runUntil([&] { return outcome->calls > 0; })) << fake->log();
        EXPECT_EQ(outcome->calls, 1);
        return *outcome;
    }
};

TEST_F(FCReauthorizeCheckTest, ATokenOfTheSameUserExtendsTheSession)
{
    fake->setGraphUser(kRequestToken, {"100001", "Test User", {"installed", "publish_actions", "basic_info"}});
    fake->setGraphUser(kReauthorizeToken, {"100001", "Test User", {"installed"}});
    auto session = openActiveSession();
    const fnd::Date before = fnd::Date::now();
    const ReauthorizeOutcome outcome = answer(session, kReauthorizeToken);
    EXPECT_FALSE(outcome.error) << outcome.error->userInfo.description();
    EXPECT_EQ(session->state(), FCSessionStateOpenTokenExtended);
    EXPECT_EQ(session->accessToken(), kReauthorizeToken);
    EXPECT_GE(session->expirationDate()->timeIntervalSince(before), 3600);
    EXPECT_EQ(session->permissions(), (FCSession::Permissions{"basic_info", "installed", "publish_actions"}));
    EXPECT_EQ(FCSessionTokenCachingStrategy().fetchTokenInformation()[FCTokenInformationTokenKey],
              fnd::Value(kReauthorizeToken));

    // The three questions went as one batch: the old token twice, the new once.
    const auto batches = graphRequests("/");
    ASSERT_EQ(batches.size(), 1u);
    std::string batch;
    for (const auto& part : batches[0].parts)
        if (part.name == "batch")
            batch = text(part.data);
    EXPECT_NE(batch.find(std::string("access_token=") + kReauthorizeToken), std::string::npos) << batch;
    EXPECT_NE(batch.find("me/permissions?"), std::string::npos) << batch;
}

TEST_F(FCReauthorizeCheckTest, ATokenOfAnotherUserIsRefused)
{
    fake->setGraphUser(kReauthorizeToken, {"100002", "Someone Else"});
    auto session = openActiveSession();
    const ReauthorizeOutcome outcome = answer(session, kReauthorizeToken);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->userInfo[FCErrorLoginFailedReason], fnd::Value(FCErrorReauthorizeFailedReasonWrongUser));
    EXPECT_EQ(session->state(), FCSessionStateOpen);
    EXPECT_EQ(session->accessToken(), kRequestToken);
}

TEST_F(FCReauthorizeCheckTest, NoTokenIsACancel)
{
    auto session = openActiveSession();
    const ReauthorizeOutcome outcome = answer(session, std::nullopt);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->userInfo[FCErrorLoginFailedReason],
              fnd::Value(FCErrorReauthorizeFailedReasonUserCancelled));
    EXPECT_TRUE(fake->requests().empty());
}

}  // namespace reauthorize_check_test
}  // namespace
