#include "FCSessionTestSupport.h"

#include "facebook/core/FCErrorDomain.h"

#include "support/LogCapture.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace session_test;

constexpr FCSessionState kAllStates[] = {
    FCSessionStateCreated,           FCSessionStateCreatedTokenLoaded, FCSessionStateCreatedOpening, FCSessionStateOpen,
    FCSessionStateOpenTokenExtended, FCSessionStateClosedLoginFailed,  FCSessionStateClosed,
};

class FCSessionStateTest : public SessionTest {
protected:
    // A session brought to `state` along allowed changes, with a token in
    // the states that hold one.
    static std::shared_ptr<FCSession> sessionIn(FCSessionState state)
    {
        static const std::map<FCSessionState, std::vector<FCSessionState>> paths{
            {FCSessionStateCreated, {}},
            {FCSessionStateCreatedTokenLoaded, {FCSessionStateCreatedTokenLoaded}},
            {FCSessionStateCreatedOpening, {FCSessionStateCreatedOpening}},
            {FCSessionStateOpen, {FCSessionStateCreatedOpening, FCSessionStateOpen}},
            {FCSessionStateOpenTokenExtended,
             {FCSessionStateCreatedOpening, FCSessionStateOpen, FCSessionStateOpenTokenExtended}},
            {FCSessionStateClosedLoginFailed, {FCSessionStateCreatedOpening, FCSessionStateClosedLoginFailed}},
            {FCSessionStateClosed, {FCSessionStateCreatedOpening, FCSessionStateOpen, FCSessionStateClosed}},
        };
        auto session = FCSession::init();
        for (FCSessionState step : paths.at(state))
            session->changeStateForTesting(step, std::nullopt, std::string("T"), kNow.addingTimeInterval(kDay));
        EXPECT_EQ(session->state(), state);
        return session;
    }
};

TEST_F(FCSessionStateTest, ValuesAndDescriptions)
{
    const std::vector<std::pair<int, std::string>> descriptions{
        {0, "FCSessionStateCreated"},
        {1, "FCSessionStateCreatedTokenLoaded"},
        {2, "FCSessionStateCreatedOpening"},
        {513, "FCSessionStateOpen"},
        {514, "FCSessionStateOpenTokenExtended"},
        {257, "FCSessionStateClosedLoginFailed"},
        {258, "FCSessionStateClosed"},
        {3, "[Unknown]"},
        {512, "[Unknown]"},
        {-1, "[Unknown]"},
    };
    for (const auto& [state, text] : descriptions)
        EXPECT_EQ(FCSession::sessionStateDescription(state), text) << state;
    for (FCSessionState state : kAllStates)
        EXPECT_EQ(FCSession::isOpenState(state),
                  state == FCSessionStateOpen || state == FCSessionStateOpenTokenExtended)
            << state;
    EXPECT_EQ(FCSessionDefaultAudienceJustMe, 10);
    EXPECT_EQ(FCSessionDefaultAudienceFriends, 20);
    EXPECT_EQ(FCSessionDefaultAudienceEveryone, 30);
    EXPECT_EQ(FCSessionLoginBehaviorUseSystemAccountIfPresent, 3);
    EXPECT_EQ(FCSessionLoginTypeLoginDialog, 4);
    EXPECT_EQ(FCSessionDidBecomeOpenActiveSessionNotification,
              "com.vorteska.fcclient:FCSessionDidBecomeOpenActiveSessionNotification");
    EXPECT_EQ(FCSessionDidUnsetActiveSessionNotification,
              "com.vorteska.fcclient:FCSessionDidUnsetActiveSessionNotification");
}

TEST_F(FCSessionStateTest, ExactlyTheTenAllowedChangesAreMade)
{
    const std::set<std::pair<FCSessionState, FCSessionState>> allowed{
        {FCSessionStateCreated, FCSessionStateCreatedTokenLoaded},
        {FCSessionStateCreated, FCSessionStateCreatedOpening},
        {FCSessionStateCreatedTokenLoaded, FCSessionStateOpen},
        {FCSessionStateCreatedOpening, FCSessionStateOpen},
        {FCSessionStateCreatedOpening, FCSessionStateClosedLoginFailed},
        {FCSessionStateCreatedTokenLoaded, FCSessionStateClosed},
        {FCSessionStateOpen, FCSessionStateClosed},
        {FCSessionStateOpenTokenExtended, FCSessionStateClosed},
        {FCSessionStateOpen, FCSessionStateOpenTokenExtended},
        {FCSessionStateOpenTokenExtended, FCSessionStateOpenTokenExtended},
    };
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorSessionStateTransitions)});
    testing_support::LogCapture log;
    for (FCSessionState from : kAllStates) {
        for (FCSessionState to : kAllStates) {
            const std::string pair =
                FCSession::sessionStateDescription(from) + " -> " + FCSession::sessionStateDescription(to);
            auto session = sessionIn(from);
            const std::string tokenBefore = session->accessToken();
            log.clear();
            session->changeStateForTesting(to);
            const std::string from_ = FCSession::sessionStateDescription(from);
            const std::string to_ = FCSession::sessionStateDescription(to);
            if (allowed.contains({from, to})) {
                EXPECT_EQ(session->state(), to) << pair;
                EXPECT_EQ(
                    log.lines(),
                    (std::vector<std::string>{"FCSDKLog: FCSession transition from " + from_ + " to " + to_ + " "}))
                    << pair;
            } else {
                EXPECT_EQ(session->state(), from) << pair;
                EXPECT_EQ(session->accessToken(), tokenBefore) << pair;
                EXPECT_EQ(log.lines(),
                          (std::vector<std::string>{"FCSDKLog: FCSession **INVALID** transition from " + from_ +
                                                    " to " + to_}))
                    << pair;
            }
        }
    }
}

TEST_F(FCSessionStateTest, EachChangeLogsTheTimeSinceTheLastOne)
{
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorPerformanceCharacteristics)});
    auto session = FCSession::init();
    testing_support::LogCapture log;
    advance(0.25);
    session->changeStateForTesting(FCSessionStateCreatedOpening);
    advance(1.5);
    session->changeStateForTesting(FCSessionStateClosedLoginFailed);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "FCSDKLog: FCSession transition from FCSessionStateCreated to "
                  "FCSessionStateCreatedOpening 250 msec",
                  "FCSDKLog: FCSession transition from FCSessionStateCreatedOpening to "
                  "FCSessionStateClosedLoginFailed 1500 msec",
              }));
}

TEST_F(FCSessionStateTest, ARefusedChangeCallsTheHandlerWithTheUnchangedStateAndNoError)
{
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorSessionStateTransitions)});
    HandlerLog handler;
    auto session = openSession(handler);
    testing_support::LogCapture log;
    session->changeStateForTesting(FCSessionStateOpen, fnd::Error::make("x", 1, "ignored"));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "FCSDKLog: FCSession **INVALID** transition from FCSessionStateOpen to FCSessionStateOpen"}));
    ASSERT_EQ(handler.calls->size(), 2u);
    EXPECT_EQ(handler.calls->back().state, FCSessionStateOpen);
    EXPECT_FALSE(handler.calls->back().error);
    EXPECT_EQ(session->accessToken(), kToken);

    // A made change hands its error on.
    session->changeStateForTesting(FCSessionStateClosed, fnd::Error::make("x", 1, "given"));
    ASSERT_EQ(handler.calls->size(), 3u);
    EXPECT_EQ(handler.calls->back().state, FCSessionStateClosed);
    ASSERT_TRUE(handler.calls->back().error);
    EXPECT_EQ(handler.calls->back().error->localizedDescription(), "given");
}

TEST_F(FCSessionStateTest, AnObserverChangingTheSessionMidChangeRaisesAndTheSessionStaysUsable)
{
    auto session = openSession();
    FCSession* raw = session.get();  // the observation dies before the session
    int reentries = 0;
    FCSessionObservation observation =
        session->addObserver(FCSessionStatusKey, [raw, &reentries](std::string_view, bool isPrior) {
            if (isPrior && reentries++ == 0)
                raw->close();
        });
    try {
        session->close();
        FAIL() << "no raise";
    } catch (const FCInvalidOperationException& raised) {
        EXPECT_EQ(raised.name(), "com.vorteska.fcclient:InvalidOperationException");
        EXPECT_NE(raised.reason().find("a change was in flight"), std::string::npos) << raised.reason();
    }
    EXPECT_EQ(session->state(), FCSessionStateOpen);
    EXPECT_EQ(session->accessToken(), kToken);
    EXPECT_FALSE(session->isInStateTransition());

    session->close();
    EXPECT_EQ(session->state(), FCSessionStateClosed);
    EXPECT_EQ(reentries, 2);
}

TEST_F(FCSessionStateTest, TheTokenRuleAndWhatEachChangeAnnounces)
{
    auto session = FCSession::init();
    std::vector<std::string> heard;
    std::vector<FCSessionObservation> observations;
    for (std::string_view key :
         {FCSessionStatusKey, FCSessionIsOpenKey, FCSessionAccessTokenKey, FCSessionExpirationDateKey})
        observations.push_back(session->addObserver(key, [&heard, raw = session.get()](std::string_view k, bool prior) {
            heard.push_back(std::string(prior ? "before " : "after ") + std::string(k) + " " +
                            FCSession::sessionStateDescription(raw->state()));
        }));
    const fnd::Date expiry = kNow.addingTimeInterval(kDay);

    struct Step {
        FCSessionState to;
        std::optional<std::string> token;
        std::optional<fnd::Date> expiry;
        std::string tokenAfter;
        std::vector<std::string> heard;
    };
    const std::vector<Step> steps{
        // A token without an expiry is not taken.
        {FCSessionStateCreatedOpening,
         "ignored",
         std::nullopt,
         "",
         {"before status FCSessionStateCreated", "after status FCSessionStateCreatedOpening"}},
        {FCSessionStateOpen,
         "T1",
         expiry,
         "T1",
         {"before status FCSessionStateCreatedOpening", "before isOpen FCSessionStateCreatedOpening",
          "before accessToken FCSessionStateCreatedOpening", "before expirationDate FCSessionStateCreatedOpening",
          "after expirationDate FCSessionStateOpen", "after accessToken FCSessionStateOpen",
          "after isOpen FCSessionStateOpen", "after status FCSessionStateOpen"}},
        // Open to open keeps the token when none is given.
        {FCSessionStateOpenTokenExtended,
         std::nullopt,
         expiry,
         "T1",
         {"before status FCSessionStateOpen", "after status FCSessionStateOpenTokenExtended"}},
        {FCSessionStateOpenTokenExtended,
         "T2",
         expiry,
         "T2",
         {"before status FCSessionStateOpenTokenExtended", "before accessToken FCSessionStateOpenTokenExtended",
          "before expirationDate FCSessionStateOpenTokenExtended",
          "after expirationDate FCSessionStateOpenTokenExtended", "after accessToken FCSessionStateOpenTokenExtended",
          "after status FCSessionStateOpenTokenExtended"}},
        // Leaving the open states forgets the token.
        {FCSessionStateClosed,
         std::nullopt,
         std::nullopt,
         "",
         {"before status FCSessionStateOpenTokenExtended", "before isOpen FCSessionStateOpenTokenExtended",
          "before accessToken FCSessionStateOpenTokenExtended", "before expirationDate FCSessionStateOpenTokenExtended",
          "after expirationDate FCSessionStateClosed", "after accessToken FCSessionStateClosed",
          "after isOpen FCSessionStateClosed", "after status FCSessionStateClosed"}},
    };
    for (const Step& step : steps) {
        heard.clear();
        session->changeStateForTesting(step.to, std::nullopt, step.token, step.expiry);
        EXPECT_EQ(session->state(), step.to);
        EXPECT_EQ(session->accessToken(), step.tokenAfter) << FCSession::sessionStateDescription(step.to);
        EXPECT_EQ(session->expirationDate().has_value(), !step.tokenAfter.empty());
        EXPECT_EQ(heard, step.heard) << FCSession::sessionStateDescription(step.to);
    }

    // A loaded token is kept when the session opens without a new one.
    seedCache();
    auto loaded = FCSession::initWithPermissions({"a"});
    loaded->openWithCompletionHandler(nullptr);
    EXPECT_EQ(loaded->accessToken(), kToken);

    // An ended observation hears nothing.
    observations.clear();
    heard.clear();
    loaded->close();
    EXPECT_TRUE(heard.empty());
}

TEST_F(FCSessionStateTest, ACachedChangeWritesAFreshDictionary)
{
    fnd::Value::Dictionary seeded = cachedToken();
    seeded["left over"] = "from an older version";
    seedCache(seeded);
    auto session = FCSession::initWithPermissions({"a"});
    session->openWithCompletionHandler(nullptr);
    advance(10);
    const fnd::Date expiry = kNow.addingTimeInterval(90 * kDay);
    session->refreshAccessToken("NEWTOKEN", expiry);
    EXPECT_EQ(cached(),
              fnd::Value(fnd::Value::Dictionary{
                  {std::string(FCTokenInformationTokenKey), "NEWTOKEN"},
                  {std::string(FCTokenInformationExpirationDateKey), expiry},
                  {std::string(FCTokenInformationRefreshDateKey), kNow.addingTimeInterval(10)},
                  {std::string(FCTokenInformationIsFacebookLoginKey), true},
                  {std::string(FCTokenInformationLoginTypeLoginKey), 2},
                  {std::string(FCTokenInformationPermissionsKey), fnd::Value::array({"a", "b", "c"})},
              }));
    EXPECT_TRUE(cached()[FCTokenInformationLoginTypeLoginKey].isInteger());

    // Without the Facebook-login flag the key is left out.
    fnd::Value::Dictionary handedIn = cachedToken();
    handedIn.erase(std::string(FCTokenInformationIsFacebookLoginKey));
    seedCache(handedIn);
    auto other = FCSession::initWithPermissions({"a"});
    other->openWithCompletionHandler(nullptr);
    other->refreshAccessToken("", expiry);
    EXPECT_EQ(other->accessToken(), kToken);
    EXPECT_FALSE(cached().contains(FCTokenInformationIsFacebookLoginKey));
    EXPECT_EQ(cached()[FCTokenInformationTokenKey], fnd::Value(kToken));

    // A change that is not to be cached writes nothing.
    FCSessionTokenCachingStrategy().clearToken();
    other->changeStateForTesting(FCSessionStateOpenTokenExtended, std::nullopt, std::string("X"), expiry, false);
    EXPECT_TRUE(cached().isNull());
}

TEST_F(FCSessionStateTest, OnlyTheActiveSessionAnnouncesOpeningAndClosing)
{
    std::vector<std::pair<std::string, const void*>> posted;
    std::vector<fnd::ObservationToken> tokens;
    for (std::string_view name :
         {FCSessionDidBecomeOpenActiveSessionNotification, FCSessionDidBecomeClosedActiveSessionNotification})
        tokens.push_back(fnd::NotificationCenter::defaultCenter().observe(
            name, nullptr, [&posted](const fnd::Notification& n) { posted.emplace_back(n.name(), n.object()); }));

    seedCache();
    auto inactive = FCSession::initWithPermissions({"a"});
    inactive->openWithCompletionHandler(nullptr);
    inactive->close();
    EXPECT_TRUE(posted.empty());

    seedCache();
    auto active = FCSession::initWithPermissions({"a"});
    FCSession::setActiveSession(active);
    active->openWithCompletionHandler(nullptr);
    active->refreshAccessToken("", kNow.addingTimeInterval(kDay));
    active->close();
    EXPECT_EQ(posted,
              (std::vector<std::pair<std::string, const void*>>{
                  {std::string(FCSessionDidBecomeOpenActiveSessionNotification), active.get()},
                  {std::string(FCSessionDidBecomeClosedActiveSessionNotification), active.get()},
              }));
}

TEST_F(FCSessionStateTest, ClosingFailsAPendingReauthorisationAndDropsTheHandler)
{
    HandlerLog handler;
    auto session = openSession(handler);
    std::vector<std::optional<fnd::Error>> reauthorizations;
    session->setPendingReauthorizationForTesting(
        {"publish_stream"},
        [&reauthorizations](const std::shared_ptr<FCSession>&, const std::optional<fnd::Error>& error) {
            reauthorizations.push_back(error);
        });
    session->close();
    ASSERT_EQ(reauthorizations.size(), 1u);
    ASSERT_TRUE(reauthorizations[0]);
    EXPECT_EQ(reauthorizations[0]->domain, "com.vorteska.fcclient");
    EXPECT_EQ(reauthorizations[0]->code, 2);
    EXPECT_EQ(reauthorizations[0]->userInfo[FCErrorLoginFailedReason],
              fnd::Value("com.vorteska.fcclient:ErrorReauthorizeFailedReasonSessionClosed"));
    EXPECT_FALSE(session->reauthorizeHandler());
    EXPECT_TRUE(session->reauthorizePermissions().empty());
    EXPECT_FALSE(session->loginHandler());
    EXPECT_EQ(handler.states(), (std::vector<FCSessionState>{FCSessionStateOpen, FCSessionStateClosed}));
}

TEST_F(FCSessionStateTest, LoginErrorsAndTheDescription)
{
    EXPECT_EQ(FacebookSDKDomain, "com.vorteska.fcclient");
    const fnd::Error inner = fnd::Error::make("com.apple.accounts", 7, "denied");
    const fnd::Error error = FCSession::errorLoginFailedWithReason(FCErrorLoginFailedReason, "190", inner);
    EXPECT_EQ(error.domain, "com.vorteska.fcclient");
    EXPECT_EQ(error.code, 2);
    EXPECT_EQ(
        error.userInfo,
        fnd::Value::dictionary({
            {"com.vorteska.fcclient:ErrorLoginFailedReason", "com.vorteska.fcclient:ErrorLoginFailedReason"},
            {"com.vorteska.fcclient:ErrorLoginFailedOriginalErrorCode", "190"},
            {"com.vorteska.fcclient:ErrorInnerErrorKey",
             fnd::Value::dictionary({{"domain", "com.apple.accounts"}, {"code", 7}, {"userInfo", inner.userInfo}})},
        }));
    // Each key only with a value.
    EXPECT_EQ(FCSession::errorLoginFailedWithReason(FCErrorLoginNotCancelled).userInfo,
              fnd::Value::dictionary(
                  {{"com.vorteska.fcclient:ErrorLoginFailedReason", "com.vorteska.fcclient:ErrorLoginNotCancelled"}}));
    EXPECT_EQ(FCInlineLoginCancelled, "com.vorteska.fcclient:InlineLoginCancelled");
    EXPECT_EQ(FCErrorReauthorizeFailedReasonUserCancelled,
              "com.vorteska.fcclient:ErrorReauthorizeFailedReasonUserCancelled");
    EXPECT_EQ(FCErrorReauthorizeFailedReasonWrongUser, "com.vorteska.fcclient:ErrorReauthorizeFailedReasonWrongUser");

    auto session = FCSession::initWithAppID("42", {"email"}, std::string("lite"), nullptr);
    const std::string text = session->description();
    EXPECT_TRUE(text.starts_with("<FCSession: 0x")) << text;
    for (const char* part : {"state: FCSessionStateCreated, loginHandler: ",
                             ", appID: 42, urlSchemeSuffix: lite, "
                             "tokenCachingStrategy:<FCSessionTokenCachingStrategy: 0x",
                             "expirationDate: (null), refreshDate: (null), attemptedRefreshDate: ", "permissions:"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_NE(text.find("email"), std::string::npos) << text;
    EXPECT_EQ(session->urlSchemeSuffix(), "lite");
    EXPECT_EQ(FCSession::init()->urlSchemeSuffix(), "");
}

}  // namespace
