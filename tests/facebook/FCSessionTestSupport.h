#pragma once

// What the login session's tests share: a fresh class-wide state, a settable
// clock, a seeded token cache and a handler that records its calls.

#include "facebook/cache/FCDataDiskCache.h"
#include "facebook/core/FCLogger.h"
#include "facebook/core/FCSettings.h"
#include "facebook/session/FCSession.h"

#include "foundation/Date.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace session_test {

inline constexpr const char* kAppID = "123456789012";
inline constexpr const char* kToken = "EAABsecretToken42";
inline constexpr double kDay = 86400;

// 1 January 2030, a fixed "now".
inline constexpr fnd::Date kNow = fnd::Date::fromTimeIntervalSince1970(1893456000.0);

// One handler call.
struct HandlerCall {
    FCSessionState state;
    std::optional<fnd::Error> error;
};

// A login handler that records its calls (shared, so that the handler the
// session copies writes where the test reads).
struct HandlerLog {
    std::shared_ptr<std::vector<HandlerCall>> calls = std::make_shared<std::vector<HandlerCall>>();
    FCSessionStateHandler handler() const
    {
        return [calls = calls](const std::shared_ptr<FCSession>&, FCSessionState state,
                               const std::optional<fnd::Error>& error) {
            calls->push_back({state, error});
        };
    }
    std::vector<FCSessionState> states() const
    {
        std::vector<FCSessionState> result;
        for (const HandlerCall& call : *calls)
            result.push_back(call.state);
        return result;
    }
};

// The cached token information a Facebook login leaves.
inline fnd::Value::Dictionary cachedToken(std::vector<std::string> permissions = {"a", "b", "c"},
                                          fnd::Date expirationDate = kNow.addingTimeInterval(60 * kDay),
                                          std::optional<fnd::Date> refreshDate = kNow.addingTimeInterval(-2 * kDay),
                                          int loginType = FCSessionLoginTypeFacebookApplication)
{
    fnd::Value::Array permissionValues(permissions.begin(), permissions.end());
    fnd::Value::Dictionary information{
        {std::string(FCTokenInformationTokenKey), kToken},
        {std::string(FCTokenInformationExpirationDateKey), expirationDate},
        {std::string(FCTokenInformationIsFacebookLoginKey), true},
        {std::string(FCTokenInformationLoginTypeLoginKey), loginType},
        {std::string(FCTokenInformationPermissionsKey), fnd::Value(std::move(permissionValues))},
    };
    if (refreshDate)
        information[std::string(FCTokenInformationRefreshDateKey)] = *refreshDate;
    return information;
}

// Every logging behaviour but the one that writes tokens as they are.
inline void enableEveryLoggingBehaviorButAccessTokens()
{
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorFCRequests),
                                    std::string(FCLoggingBehaviorFCURLConnections),
                                    std::string(FCLoggingBehaviorSessionStateTransitions),
                                    std::string(FCLoggingBehaviorPerformanceCharacteristics)});
}

// The client's class-wide state as a fresh process has it: no active
// session, no default identifier, no cached token, nothing logged.
inline void resetClientState()
{
    FCSession::resetForTesting();
    FCSessionTokenCachingStrategy().clearToken();
    FCSessionTokenCachingStrategy::resetDefaultInstanceForTesting();
    FCSettings::setLoggingBehavior({});
    FCLogger::resetForTesting();
    FCDataDiskCache::resetSharedCacheForTesting();
}

// Every test starts as a fresh process would: no active session, no default
// identifier, no cached token, nothing logged, the clock at kNow.
class SessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        reset();
        fnd::Date::setNowForTesting([this] { return now_; });
        FCSession::setDefaultAppID(kAppID);
    }
    void TearDown() override
    {
        reset();
        fnd::Date::setNowForTesting({});
    }
    static void reset() { resetClientState(); }

    static void seedCache(const fnd::Value::Dictionary& information = cachedToken())
    {
        ASSERT_TRUE(FCSessionTokenCachingStrategy().cacheTokenInformation(information));
    }
    static fnd::Value cached() { return FCSessionTokenCachingStrategy().fetchTokenInformation(); }

    // An open session from a seeded Facebook-login token.
    std::shared_ptr<FCSession> openSession(const HandlerLog& log = {})
    {
        seedCache();
        auto session = FCSession::initWithPermissions({"a"});
        session->openWithCompletionHandler(log.handler());
        EXPECT_EQ(session->state(), FCSessionStateOpen);
        return session;
    }

    void setNow(fnd::Date now) { now_ = now; }
    void advance(double seconds) { now_ = now_.addingTimeInterval(seconds); }

    fnd::Date now_ = kNow;
};

}  // namespace session_test
