#pragma once

#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "support/LogCapture.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/TumblrFakeService.h"
#include "support/loopback/UnreachableHost.h"

#include "foundation/UserDefaults.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace tumblr_test {

using testing_support::TumblrFakeService;

inline constexpr std::string_view kAllKeys[] = {
    kTumblrAccessTokenKey,      kTumblrAccessTokenSecretKey,   kTumblrUserBlogsKey,        kTumblrUsernameKey,
    kTumblrSelectedBlogNameKey, kTumblrSelectedBlogAddressKey, kTumblrSelectedBlogIndexKey};

inline fnd::Value blog(const std::string& url, const std::string& title)
{
    return fnd::Value::dictionary({{"url", fnd::Value(url)}, {"title", fnd::Value(title)}});
}

inline void forgetAccount()
{
    for (std::string_view key : kAllKeys)
        fnd::UserDefaults::standard().removeObjectForKey(key);
}

// The account as a sign-in leaves it in the user defaults.
inline void storeAccount(const fnd::Value::Array& blogs, const std::string& url, const std::string& title,
                         int64_t index)
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(TumblrFakeService::kAccessToken), kTumblrAccessTokenKey);
    defaults.setObject(fnd::Value(TumblrFakeService::kAccessTokenSecret), kTumblrAccessTokenSecretKey);
    defaults.setObject(fnd::Value(blogs), kTumblrUserBlogsKey);
    defaults.setObject(fnd::Value(TumblrFakeService::kUserName), kTumblrUsernameKey);
    defaults.setObject(fnd::Value(title), kTumblrSelectedBlogNameKey);
    defaults.setObject(fnd::Value(url), kTumblrSelectedBlogAddressKey);
    defaults.setInteger(index, kTumblrSelectedBlogIndexKey);
}

// What a sign-out leaves: the account's keys gone, the index 0.
inline void expectAccountForgotten()
{
    for (std::string_view key : kAllKeys) {
        if (key != kTumblrSelectedBlogIndexKey) {
            EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey(key).isNull()) << key;
        }
    }
    EXPECT_EQ(fnd::UserDefaults::standard().integerForKey(kTumblrSelectedBlogIndexKey), 0);
}

// Everything of the fake's sign-in that must never be logged.
inline void expectNoSecretIn(const testing_support::LogCapture& log)
{
    for (const char* secret :
         {TumblrFakeService::kConsumerSecret, TumblrFakeService::kRequestToken, TumblrFakeService::kRequestTokenSecret,
          TumblrFakeService::kAccessToken, TumblrFakeService::kAccessTokenSecret, TumblrFakeService::kVerifier})
        EXPECT_FALSE(log.contains(secret)) << secret << " in:\n" << log.text();
}

// How a token step fails: the fake's fate for it, or (no fate) the host
// setting pointing at a port that refuses connections or at a name that
// does not resolve; and what the step's log line gives as the cause.
struct TokenStepFailure {
    const char* name;
    const char* fate;
    const char* cause;
    bool unreachable = false;
};
inline constexpr TokenStepFailure kTokenStepFailures[] = {
    {"unreachable host", nullptr, "(NSURLErrorDomain -1003", true},
    {"refused connection", nullptr, "(NSURLErrorDomain -1004"},
    {"a reply that stops mid-body", "cut", "(NSURLErrorDomain -1005"},
    {"reset", "reset", "(NSURLErrorDomain -1005"},
    {"HTTP 401", "401", "HTTP status 401"},
    {"HTTP 500", "500", "HTTP status 500"},
    {"a reply that is no token reply", "garbage", "the reply holds no token"},
};

// The web host a token step's failure needs: the fake's own for a fate, a
// refusing port's, or a name that does not resolve (the lookups replaced
// for as long as `unreachable` holds them).
inline std::string webHostFor(const TokenStepFailure& failure, const TumblrFakeService& service,
                              const testing_support::RefusingLoopbackPort& refusing,
                              std::optional<testing_support::UnreachableHostNames>& unreachable)
{
    if (failure.unreachable) {
        unreachable.emplace();
        return testing_support::UnreachableHostNames::kHost;
    }
    return failure.fate ? service.host() : "127.0.0.1:" + std::to_string(refusing.port());
}

// The application's own callback, as the service builds it, with a field
// after the verifier.
inline std::string tumblrCallback()
{
    return std::string("kestrova-tumblr://oauth?oauth_token=") + TumblrFakeService::kRequestToken +
        "&oauth_verifier=" + TumblrFakeService::kVerifier + "&x=1";
}

}  // namespace tumblr_test
