#include "FCSignInTestSupport.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace session_test;
using namespace signin_test;
using testing_support::LogCapture;

constexpr const char* kMismatchLine = "FCConditionalLog: System authorization failed:";

fnd::Value strings(std::vector<std::string> values)
{
    return fnd::Value(fnd::Value::Array(values.begin(), values.end()));
}

// Sign-ins through the system's Facebook account, whose store answers on a
// thread of its own.
class FCSessionSystemAccountTest : public SessionTest {
protected:
    // Opens with the system account first and waits for the handler.
    std::shared_ptr<FCSession> systemLogin(InstalledAccountStore& installed, const HandlerLog& log,
                                           FCSession::Permissions permissions = {"user_photos"},
                                           FCSessionDefaultAudience audience = FCSessionDefaultAudienceNone)
    {
        auto session = FCSession::initWithAppID(kAppID, std::move(permissions), audience, std::nullopt, nullptr);
        const std::thread::id mainThread = std::this_thread::get_id();
        session->openWithBehavior(
            FCSessionLoginBehaviorUseSystemAccountIfPresent,
            [calls = log.calls, mainThread, this](const std::shared_ptr<FCSession>&, FCSessionState state,
                                                  const std::optional<fnd::Error>& error) {
                handlerOnMainThread_ = handlerOnMainThread_ && std::this_thread::get_id() == mainThread;
                calls->push_back({state, error});
            });
        EXPECT_EQ(installed.store->requests().size(), 1u);
        fnd::RunLoop::main().runUntil([&] { return !log.calls->empty(); }, 10);
        EXPECT_TRUE(handlerOnMainThread_);
        return session;
    }
    // An open session whose token came from the system account.
    std::shared_ptr<FCSession> openSystemAccountSession()
    {
        seedCache(
            cachedToken({"user_photos"}, kNow.addingTimeInterval(60 * kDay), kNow, FCSessionLoginTypeSystemAccount));
        auto session = FCSession::initWithPermissions({"user_photos"});
        session->openWithCompletionHandler({});
        EXPECT_TRUE(session->isOSIntegratedFacebookLoginToken());
        return session;
    }
    // Reauthorises and waits for the answer.
    std::optional<fnd::Error> reauthorize(const std::shared_ptr<FCSession>& session,
                                          const FCSession::Permissions& permissions, bool isRead,
                                          FCSessionDefaultAudience audience = FCSessionDefaultAudienceFriends)
    {
        std::vector<std::optional<fnd::Error>> results;
        session->reauthorizeWithPermissions(
            permissions, isRead, FCSessionLoginBehaviorUseSystemAccountIfPresent, audience,
            [&results](const std::shared_ptr<FCSession>&, const std::optional<fnd::Error>& error) {
                results.push_back(error);
            });
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return !results.empty(); }, 10));
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? fnd::Error{} : results[0];
    }

    bool handlerOnMainThread_ = true;
};

TEST_F(FCSessionSystemAccountTest, AGrantOpensTheSessionWithTheAccountsToken)
{
    InstalledAccountStore installed(grantedWithToken("SYSTEM-TOKEN"));
    HandlerLog log;
    auto session = systemLogin(installed, log, {"user_photos"});
    ASSERT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateOpen});
    EXPECT_FALSE((*log.calls)[0].error);
    EXPECT_EQ(session->accessToken(), "SYSTEM-TOKEN");
    EXPECT_EQ(session->expirationDate(), fnd::Date::distantFuture());
    EXPECT_EQ(session->loginType(), FCSessionLoginTypeSystemAccount);
    EXPECT_TRUE(session->isFacebookLoginToken());
    EXPECT_TRUE(session->isOSIntegratedFacebookLoginToken());
    EXPECT_EQ(session->refreshDate(), kNow);
    EXPECT_EQ(cached()[FCTokenInformationTokenKey].string(), "SYSTEM-TOKEN");
    EXPECT_EQ(cached()[FCTokenInformationLoginTypeLoginKey].integerValue(), FCSessionLoginTypeSystemAccount);
    // A read login asks for "email" beside its own.
    const fnd::Value request = installed.store->requests()[0];
    EXPECT_EQ(request[svc::ACFacebookAppIdKey].string(), kAppID);
    EXPECT_EQ(request[svc::ACFacebookPermissionsKey], strings({"user_photos", "email"}));
    EXPECT_FALSE(request.contains(svc::ACFacebookAudienceKey));
}

TEST_F(FCSessionSystemAccountTest, TheAudienceIsTheStoresOwnOrNone)
{
    struct Case {
        int audience;
        std::optional<std::string_view> expected;
    };
    const std::vector<Case> cases{{FCSessionDefaultAudienceJustMe, svc::ACFacebookAudienceOnlyMe},
                                  {FCSessionDefaultAudienceFriends, svc::ACFacebookAudienceFriends},
                                  {FCSessionDefaultAudienceEveryone, svc::ACFacebookAudienceEveryone},
                                  {FCSessionDefaultAudienceNone, std::nullopt},
                                  {15, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audience);
        InstalledAccountStore installed(grantedWithToken("SYSTEM-TOKEN"));
        HandlerLog log;
        // Publish permissions: nothing is added.
        systemLogin(installed, log, {"publish_stream"}, static_cast<FCSessionDefaultAudience>(c.audience));
        const fnd::Value request = installed.store->requests()[0];
        EXPECT_EQ(request[svc::ACFacebookPermissionsKey], strings({"publish_stream"}));
        if (c.expected)
            EXPECT_EQ(request[svc::ACFacebookAudienceKey].string(), *c.expected);
        else
            EXPECT_FALSE(request.contains(svc::ACFacebookAudienceKey));
        FCSessionTokenCachingStrategy().clearToken();
    }
}

TEST_F(FCSessionSystemAccountTest, ARefusalFailsTheLoginWithTheStoresError)
{
    struct Case {
        StoreAnswer answer;
        bool logsMismatch;
    };
    const std::vector<Case> cases{
        {refusedWith(svc::ACErrorPermissionDenied, "remote_app_id does not match stored id (42)"), true},
        {refusedWith(svc::ACErrorPermissionDenied), true},
        {refusedWith(svc::ACErrorPermissionDenied, "The user denied access"), false},
        {refusedWith(1, "remote_app_id does not match stored id"), false},
        {StoreAnswer{true, std::nullopt, ""}, false},  // granted, but the account has no token
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.error ? c.answer.error->localizedDescription() : "no token");
        InstalledAccountStore installed(c.answer);
        LogCapture lines;
        HandlerLog log;
        auto session = systemLogin(installed, log);
        ASSERT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateClosedLoginFailed});
        const std::optional<fnd::Error>& error = (*log.calls)[0].error;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, FCErrorLoginFailedOrCancelled);
        EXPECT_EQ(reasonOf(error), FCErrorLoginFailedReason);
        if (c.answer.error) {
            const fnd::Value& inner = error->userInfo[FCErrorInnerErrorKey];
            EXPECT_EQ(inner["domain"].string(), svc::ACErrorDomain);
            EXPECT_EQ(inner["code"].integerValue(), c.answer.error->code);
        }
        EXPECT_EQ(lines.contains(kMismatchLine), c.logsMismatch) << lines.text();
    }
}

TEST_F(FCSessionSystemAccountTest, WithoutAnAccountTheLoginGoesOnWithoutIt)
{
    InstalledAccountStore installed(refusedWith(svc::ACErrorAccountNotFound));
    FakeBrowser browser;
    auto session = FCSession::initWithPermissions({"user_photos"});
    session->openWithBehavior(FCSessionLoginBehaviorUseSystemAccountIfPresent, {});
    EXPECT_TRUE(browser.opened().empty());
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !browser.opened().empty(); }, 10));
    EXPECT_EQ(session->state(), FCSessionStateCreatedOpening);
    EXPECT_EQ(session->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeBrowser);
    EXPECT_EQ(installed.store->requests().size(), 1u);
}

TEST_F(FCSessionSystemAccountTest, AReauthorisationAddsThePermissionsTheStoreGranted)
{
    InstalledAccountStore installed(grantedWithToken("WIDER-TOKEN"));
    auto session = openSystemAccountSession();
    HandlerLog log;
    const std::optional<fnd::Error> error = reauthorize(session, {"user_likes", "user_photos"}, true);
    EXPECT_FALSE(error) << reasonOf(error);
    EXPECT_EQ(session->state(), FCSessionStateOpenTokenExtended);
    EXPECT_EQ(session->accessToken(), "WIDER-TOKEN");
    EXPECT_EQ(session->expirationDate(), fnd::Date::distantFuture());
    // The union, without the "email" the store was asked for besides.
    EXPECT_EQ(session->permissions(), (FCSession::Permissions{"user_photos", "user_likes"}));
    EXPECT_EQ(installed.store->requests()[0][svc::ACFacebookPermissionsKey],
              strings({"user_likes", "user_photos", "email"}));
    EXPECT_EQ(cached()[FCTokenInformationTokenKey].string(), "WIDER-TOKEN");
    EXPECT_FALSE(session->reauthorizeHandler());
}

TEST_F(FCSessionSystemAccountTest, AReauthorisationWithoutATokenFails)
{
    for (int64_t code : {svc::ACErrorPermissionDenied, svc::ACErrorAccountNotFound}) {
        SCOPED_TRACE(code);
        InstalledAccountStore installed(refusedWith(code, "no"));
        auto session = openSystemAccountSession();
        const std::optional<fnd::Error> error = reauthorize(session, {"user_likes"}, true);
        EXPECT_EQ(reasonOf(error), FCErrorReauthorizeFailedReasonUserCancelled);
        if (code == svc::ACErrorAccountNotFound) {
            // The account is gone: so is its token.
            EXPECT_EQ(session->state(), FCSessionStateClosed);
            EXPECT_EQ(session->accessToken(), "");
            EXPECT_TRUE(cached().isNull() || !cached().contains(FCTokenInformationTokenKey));
        } else {
            EXPECT_EQ(session->state(), FCSessionStateOpen);
            EXPECT_EQ(session->accessToken(), kToken);
        }
    }
}

TEST_F(FCSessionSystemAccountTest, APublishReauthorisationWithoutAnAudienceRaisesAndLeavesNothingPending)
{
    InstalledAccountStore installed(grantedWithToken("WIDER-TOKEN"));
    auto session = openSystemAccountSession();
    EXPECT_THROW(session->reauthorizeWithPublishPermissions({"publish_actions"}, FCSessionDefaultAudienceNone, {}),
                 FCInvalidOperationException);
    EXPECT_FALSE(session->reauthorizeHandler());
    EXPECT_TRUE(installed.store->requests().empty());
    // A valid request afterwards is taken.
    EXPECT_FALSE(reauthorize(session, {"publish_actions"}, false, FCSessionDefaultAudienceFriends));
    EXPECT_EQ(installed.store->requests()[0][svc::ACFacebookAudienceKey].string(), svc::ACFacebookAudienceFriends);
}

TEST_F(FCSessionSystemAccountTest, RenewingTheAuthorisationAsksTheStoreAndLogsAFailure)
{
    FCSession::renewSystemAuthorization();  // no store: nothing happens
    InstalledAccountStore installed(StoreAnswer{true, fnd::Error::make("com.apple.accounts", 3, "renew failed"), "T"});
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorAccessTokens)});
    LogCapture lines;
    FCSession::renewSystemAuthorization();
    installed.store->finishAnswers();
    EXPECT_EQ(installed.store->renewed(), std::vector<std::string>{"account-1"});
    EXPECT_TRUE(lines.contains("renewCredentialsForAccount result:2, error: renew failed")) << lines.text();
}

}  // namespace
