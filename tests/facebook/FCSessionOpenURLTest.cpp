#include "FCSignInTestSupport.h"

#include "facebook/core/FCHostSettings.h"
#include "facebook/core/FCUtility.h"

#include "network/HTTPCookieStorage.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace session_test;
using namespace signin_test;
using testing_support::LogCapture;

// The application's reply address for kAppID, without a suffix.
const std::string kReplyBase = std::string("fb") + kAppID + "://authorize";

FCUtility::QueryDictionary queryOf(const std::string& url)
{
    const size_t question = url.find('?');
    return FCUtility::dictionaryByParsingURLQueryPart(question == std::string::npos ? "" : url.substr(question + 1));
}

// Sign-ins that leave for the browser or the Facebook application and come
// back through the application's URL scheme.
class FCSessionOpenURLTest : public SessionTest {
protected:
    // For the next case of a table: nothing cached from the last one.
    static void startAfresh()
    {
        resetClientState();
        FCSession::setDefaultAppID(kAppID);
    }
    // A session whose login waits for the browser's reply.
    std::shared_ptr<FCSession> browserLogin(const HandlerLog& log = {})
    {
        auto session = FCSession::init();
        session->openWithBehavior(FCSessionLoginBehaviorWithNoFallbackToWebView, log.handler());
        EXPECT_EQ(session->state(), FCSessionStateCreatedOpening);
        EXPECT_EQ(session->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeBrowser);
        return session;
    }

    FakeBrowser browser;
};

TEST_F(FCSessionOpenURLTest, ATokenReplyOpensTheSessionAndCachesTheToken)
{
    struct Case {
        const char* reply;
        fnd::Date expiry;
    };
    const std::vector<Case> cases{
        {"#access_token=T1&expires_in=3600", kNow.addingTimeInterval(3600)},
        {"?access_token=T1&expires_in=3600", kNow.addingTimeInterval(3600)},
        {"#access_token=T1&expires_in=0", fnd::Date::distantFuture()},
        {"#access_token=T1", fnd::Date::distantFuture()},
        {"#access_token=T1&expires_in=abc", fnd::Date::distantFuture()},
        // The fragment wins over a query.
        {"?access_token=WRONG#access_token=T1&expires_in=3600", kNow.addingTimeInterval(3600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        startAfresh();
        HandlerLog log;
        auto session = browserLogin(log);
        ASSERT_TRUE(session->handleOpenURL(kReplyBase + c.reply));
        EXPECT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateOpen});
        EXPECT_FALSE((*log.calls)[0].error);
        EXPECT_EQ(session->accessToken(), "T1");
        EXPECT_EQ(session->expirationDate(), c.expiry);
        EXPECT_EQ(session->loginType(), FCSessionLoginTypeBrowser);
        EXPECT_EQ(session->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeNone);
        EXPECT_TRUE(session->isFacebookLoginToken());
        EXPECT_FALSE(session->isOSIntegratedFacebookLoginToken());
        EXPECT_EQ(session->refreshDate(), kNow);
        EXPECT_EQ(cached()[FCTokenInformationTokenKey].string(), "T1");
        EXPECT_EQ(cached()[FCTokenInformationLoginTypeLoginKey].integerValue(), FCSessionLoginTypeBrowser);
    }
}

TEST_F(FCSessionOpenURLTest, ErrorRepliesGoToTheBrowserAgainOrFailTheLogin)
{
    struct Case {
        const char* reply;
        FCSessionState state;
        std::string reason;
        fnd::Value errorCode;
        size_t browserOpens;
    };
    const std::vector<Case> cases{
        {"#error=service_disabled_use_browser", FCSessionStateCreatedOpening, "", {}, 2},
        {"?error=service_disabled", FCSessionStateClosedLoginFailed, std::string(FCErrorLoginNotCancelled), {}, 1},
        {"#error=access_denied&error_code=200", FCSessionStateClosedLoginFailed, "access_denied", "200", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        startAfresh();
        HandlerLog log;
        const size_t before = browser.opened().size();
        auto session = browserLogin(log);
        EXPECT_TRUE(session->handleOpenURL(kReplyBase + c.reply));
        EXPECT_EQ(session->state(), c.state);
        ASSERT_EQ(browser.opened().size() - before, c.browserOpens);
        if (c.state == FCSessionStateCreatedOpening) {
            EXPECT_TRUE(log.calls->empty());
            EXPECT_EQ(session->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeBrowser);
            EXPECT_EQ(queryOf(browser.opened().back())["redirect_uri"], kReplyBase);
            continue;
        }
        ASSERT_EQ(log.states(), std::vector<FCSessionState>{c.state});
        const std::optional<fnd::Error>& error = (*log.calls)[0].error;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, FCErrorLoginFailedOrCancelled);
        EXPECT_EQ(reasonOf(error), c.reason);
        EXPECT_EQ(error->userInfo[FCErrorLoginFailedOriginalErrorCode], c.errorCode);
    }
}

TEST_F(FCSessionOpenURLTest, RepliesNobodyWaitsForAreRefusedAndChangeNothing)
{
    const std::string forged = kReplyBase + "#access_token=FORGED-TOKEN&expires_in=3600";

    // Another application's address.
    auto waiting = browserLogin();
    EXPECT_FALSE(waiting->handleOpenURL("fb999999999999://authorize#access_token=X"));
    EXPECT_FALSE(waiting->handleOpenURL("https://example.invalid/#access_token=X"));
    EXPECT_EQ(waiting->state(), FCSessionStateCreatedOpening);
    EXPECT_EQ(waiting->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeBrowser);

    // A closed session.
    {
        LogCapture log;
        waiting->close();
        EXPECT_FALSE(waiting->handleOpenURL(forged));
        EXPECT_TRUE(log.contains("FCConditionalLog: handleOpenURL should not be called once a session has closed"))
            << log.text();
        EXPECT_EQ(waiting->accessToken(), "");
    }

    // An open session with nothing pending, and a second reply after the first.
    for (bool afterReply : {false, true}) {
        SCOPED_TRACE(afterReply ? "a second reply" : "a cached token");
        startAfresh();
        std::shared_ptr<FCSession> session;
        if (afterReply) {
            session = browserLogin();
            ASSERT_TRUE(session->handleOpenURL(kReplyBase + "#access_token=FIRST"));
        } else {
            session = openSession();
        }
        const std::string token = session->accessToken();
        LogCapture log;
        EXPECT_FALSE(session->handleOpenURL(forged));
        EXPECT_EQ(session->accessToken(), token);
        EXPECT_EQ(session->state(), FCSessionStateOpen);
        EXPECT_TRUE(log.contains("FCConditionalLog: refused an unexpected login reply")) << log.text();
        EXPECT_FALSE(log.contains("FORGED-TOKEN")) << log.text();
    }
}

TEST_F(FCSessionOpenURLTest, MalformedRepliesEndOneWayEach)
{
    const std::string longToken(100000, 'k');
    struct Case {
        std::string reply;
        FCSessionState state;
        std::string token;
    };
    const std::vector<Case> cases{
        {"#access_token=%zz&expires_in=%zz", FCSessionStateOpen, "%zz"},
        {"#access_token=" + longToken, FCSessionStateOpen, longToken},
        {"#access_token=", FCSessionStateClosedLoginFailed, ""},
        {"#&&=&access_token", FCSessionStateClosedLoginFailed, ""},
        {"", FCSessionStateClosedLoginFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 40));
        startAfresh();
        HandlerLog log;
        auto session = browserLogin(log);
        EXPECT_TRUE(session->handleOpenURL(kReplyBase + c.reply));
        EXPECT_EQ(log.states(), std::vector<FCSessionState>{c.state});
        EXPECT_EQ(session->accessToken(), c.token);
        if (c.state == FCSessionStateOpen) {
            EXPECT_EQ(session->expirationDate(), fnd::Date::distantFuture());
        }
    }
}

TEST_F(FCSessionOpenURLTest, ABrowserLoginLeftWithoutAReplyEndsWhenTheApplicationIsActiveAgain)
{
    HandlerLog log;
    auto session = browserLogin(log);
    FCSession::setActiveSession(session);
    session->handleDidBecomeActive();
    EXPECT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateClosedLoginFailed});
    EXPECT_EQ(session->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeNone);

    // After the reply it changes nothing.
    HandlerLog replied;
    auto answered = browserLogin(replied);
    FCSession::setActiveSession(answered);
    ASSERT_TRUE(answered->handleOpenURL(kReplyBase + "#access_token=T1"));
    answered->handleDidBecomeActive();
    EXPECT_EQ(replied.states(), std::vector<FCSessionState>{FCSessionStateOpen});
    EXPECT_EQ(answered->accessToken(), "T1");
}

TEST_F(FCSessionOpenURLTest, NoTokenOfABrowserLoginReachesTheLog)
{
    enableEveryLoggingBehaviorButAccessTokens();
    LogCapture log;
    auto session = browserLogin();
    ASSERT_TRUE(session->handleOpenURL(kReplyBase + "#access_token=SECRET-BROWSER-TOKEN&expires_in=60"));
    EXPECT_EQ(session->state(), FCSessionStateOpen);
    EXPECT_FALSE(log.lines().empty());  // the behaviours are on: something was logged
    EXPECT_FALSE(log.contains("SECRET-BROWSER-TOKEN")) << log.text();
}

// The paths a login takes when programs answer the URL schemes.
class FCSessionLoginPathsTest : public SessionTest {};

TEST_F(FCSessionLoginPathsTest, TheFacebookApplicationComesFirstThenTheBrowser)
{
    FakeFacebookApplication application;
    FakeBrowser browser;
    auto session = FCSession::initWithPermissions({"user_photos", "email"});
    session->openWithBehavior(FCSessionLoginBehaviorWithFallbackToWebView, {});
    ASSERT_EQ(application.opened().size(), 1u);
    EXPECT_TRUE(browser.opened().empty());
    EXPECT_EQ(session->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeFacebookApplication);
    const std::string& url = application.opened()[0];
    EXPECT_TRUE(url.starts_with("fbauth://authorize?client_id=")) << url;
    const auto query = queryOf(url);
    EXPECT_EQ(query,
              (FCUtility::QueryDictionary{{"client_id", kAppID},
                                          {"type", "user_agent"},
                                          {"redirect_uri", "fbconnect://success"},
                                          {"display", "touch"},
                                          {"sdk", "ios"},
                                          {"scope", "user_photos,email"}}));
    EXPECT_FALSE(session->loginDialog());

    // With a suffix: "fbauth2", the suffix along, and the reply address carries it.
    auto suffixed = FCSession::initWithAppID(kAppID, {}, std::string("free"), nullptr);
    suffixed->openWithBehavior(FCSessionLoginBehaviorWithNoFallbackToWebView, {});
    ASSERT_EQ(application.opened().size(), 2u);
    EXPECT_TRUE(application.opened()[1].starts_with("fbauth2://authorize?")) << application.opened()[1];
    EXPECT_EQ(queryOf(application.opened()[1])["local_client_id"], "free");
    EXPECT_EQ(suffixed->appBaseUrl(), std::string("fb") + kAppID + "free://authorize");
}

TEST_F(FCSessionLoginPathsTest, WithoutTheApplicationTheBrowserComesBackThroughTheScheme)
{
    FakeBrowser browser;
    auto session = FCSession::initWithPermissions({"user_photos"});
    session->openWithBehavior(FCSessionLoginBehaviorUseSystemAccountIfPresent, {});
    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(session->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeBrowser);
    const std::string& url = browser.opened()[0];
    EXPECT_TRUE(url.starts_with(FCHostSettings::httpsURL(FCHostSettings::webHost(), "/dialog/oauth?"))) << url;
    EXPECT_EQ(queryOf(url)["redirect_uri"], kReplyBase);
    EXPECT_EQ(queryOf(url)["scope"], "user_photos");
}

TEST_F(FCSessionLoginPathsTest, WithNothingToOpenAndNoDialogTheLoginFails)
{
    // The login host's cookies go before any path; another host's stay.
    net::HTTPCookieStorage& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    const std::string loginHost = FCHostSettings::loginHost();
    cookies.setCookie(net::HTTPCookie("datr", "previous-user", loginHost));
    cookies.setCookie(net::HTTPCookie("keep", "1", "other.example.invalid"));

    HandlerLog log;
    auto session = FCSession::init();
    session->openWithBehavior(FCSessionLoginBehaviorWithNoFallbackToWebView, log.handler());
    ASSERT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateClosedLoginFailed});
    EXPECT_EQ(reasonOf((*log.calls)[0].error), FCErrorLoginNotCancelled);
    EXPECT_EQ(session->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeNone);

    EXPECT_TRUE(cookies.cookiesForURL(*fnd::URL::parse("http://" + loginHost)).empty());
    EXPECT_EQ(cookies.cookiesForURL(*fnd::URL::parse("http://other.example.invalid")).size(), 1u);
    for (const net::HTTPCookie& cookie : cookies.cookiesForURL(*fnd::URL::parse("http://other.example.invalid")))
        cookies.deleteCookie(cookie);
}

// The token is taken only once the service confirms it is the same user's
// (the check itself runs against the fake in its own suite); with no service
// to confirm it the reauthorisation fails and the old token stays.
TEST_F(FCSessionLoginPathsTest, AReauthorisationReplyThroughTheSchemeWaitsForTheUserCheck)
{
    FakeFacebookApplication application;
    auto session = openSession();
    application.answerWith(kReplyBase + "#access_token=NEW-TOKEN&expires_in=3600", session);
    std::vector<std::optional<fnd::Error>> results;
    session->reauthorizeWithPermissions(
        {"user_photos"}, FCSessionLoginBehaviorWithNoFallbackToWebView,
        [&results](const std::shared_ptr<FCSession>&, const std::optional<fnd::Error>& error) {
            results.push_back(error);
        });
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !results.empty(); }, 10));
    EXPECT_EQ(application.handled(), std::vector<bool>{true});
    EXPECT_EQ(reasonOf(results[0]), FCErrorReauthorizeFailedReasonWrongUser);
    EXPECT_EQ(session->accessToken(), kToken);
    EXPECT_EQ(session->state(), FCSessionStateOpen);
    EXPECT_FALSE(session->reauthorizeHandler());
}

TEST_F(FCSessionLoginPathsTest, ReauthorisingNeedsAnOpenSessionAndNoneWaiting)
{
    auto created = FCSession::init();
    EXPECT_THROW(created->reauthorizeWithReadPermissions({"user_photos"}, {}), FCInvalidOperationException);

    auto session = openSession();
    session->setPendingReauthorizationForTesting({"user_photos"}, [](auto&&...) {});
    EXPECT_THROW(session->reauthorizeWithReadPermissions({"user_likes"}, {}), FCInvalidOperationException);
}

}  // namespace
