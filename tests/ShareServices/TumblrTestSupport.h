#pragma once

#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/RequestFaults.h"
#include "support/loopback/TumblrFakeService.h"
#include "support/loopback/UnreachableHost.h"

#include "foundation/UserDefaults.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One row of a Tumblr failure table: one of the faults every client's table
// goes through, made by the host setting (unreachable, refused) or by the
// fake's fate for the call, and a part of what the call's one log line gives
// as the cause. A row of Tumblr's own names another of the fake's fates in
// place of the fault's: a 401 is refused as the 500 is, a reset connection
// and a reply that never comes are lost as a cut reply is.
struct Failure {
    const char* name;
    testing_support::RequestFault fault;
    const char* cause;
    const char* fate = nullptr;
};

// The rows for one call: the shared faults and Tumblr's own; `unreadable`
// is what the call's log line says of a 200 page it cannot read.
inline std::vector<Failure> failures(const char* unreadable)
{
    using enum testing_support::RequestFault;
    return {
        {"unreachable host", Unreachable, "(NSURLErrorDomain -1003"},
        {"refused connection", Refused, "(NSURLErrorDomain -1004"},
        {"a reply that stops mid-body", CutMidBody, "(NSURLErrorDomain -1005"},
        {"HTTP 500", ServerError, "HTTP status 500"},
        {"a reply that is no reply of the service's", Unreadable, unreadable},
        {"a connection reset unanswered", CutMidBody, "(NSURLErrorDomain -1005", "reset"},
        {"HTTP 401", ServerError, "HTTP status 401", "401"},
    };
}

// What a token step that failed so tells the user: that Tumblr cannot be
// reached when no answer came (no host, no connection, a connection reset
// before any reply), else that the sign-in was not completed.
inline std::string tokenStepAlert(const Failure& failure)
{
    using enum testing_support::RequestFault;
    const bool unanswered = failure.fault == Unreachable || failure.fault == Refused ||
        (failure.fate && std::string_view(failure.fate) == "reset");
    return unanswered ? "Tumblr Sign-In Failed / Tumblr cannot be reached right now. Please check your connection and "
                        "try again later."
                      : "Tumblr Sign-In Failed / Tumblr did not complete the sign-in. Please try again later.";
}

// The fake's fate that makes the row's failure; none where the host setting
// makes it.
inline const char* fateOf(const Failure& failure)
{
    if (failure.fate)
        return failure.fate;
    switch (failure.fault) {
    case testing_support::RequestFault::CutMidBody: return "cut";
    case testing_support::RequestFault::ServerError: return "500";
    case testing_support::RequestFault::Unreadable: return "garbage";
    case testing_support::RequestFault::Unreachable:
    case testing_support::RequestFault::Refused: return nullptr;
    }
    return nullptr;
}

// The host the row's call must go to: the fake's own for a fate, a refusing
// port's, or a name that does not resolve (the lookups replaced for as long
// as `unreachable` holds them).
inline std::string hostFor(const Failure& failure, const TumblrFakeService& service,
                           const testing_support::RefusingLoopbackPort& refusing,
                           std::optional<testing_support::UnreachableHostNames>& unreachable)
{
    switch (failure.fault) {
    case testing_support::RequestFault::Unreachable:
        unreachable.emplace();
        return testing_support::UnreachableHostNames::kHost;
    case testing_support::RequestFault::Refused: return "127.0.0.1:" + std::to_string(refusing.port());
    default: return service.host();
    }
}

// Makes the row's failure for the next call: `hostSetting` names the host
// the row needs in the settings, and the fake takes the row's fate; the
// host, for the log line.
inline std::string arrangeFailure(const Failure& failure, const TumblrFakeService& service,
                                  std::string_view hostSetting, const testing_support::RefusingLoopbackPort& refusing,
                                  std::optional<testing_support::UnreachableHostNames>& unreachable)
{
    const std::string host = hostFor(failure, service, refusing, unreachable);
    testing_support::writeSettingsFile(service.settings() + std::string(hostSetting) + " = " + host + "\n");
    if (const char* fate = fateOf(failure))
        service.failNextCall(fate);
    return host;
}

// The call's one log line: "Tumblr request failed: <host> <path>: <step>: "
// and the row's cause; and nothing secret in the log.
inline void expectOneLogLine(const testing_support::LogCapture& log, const std::string& host, const std::string& path,
                             const std::string& step, const Failure& failure)
{
    const std::string start = "Tumblr request failed: ";
    std::vector<std::string> lines = log.lines();
    std::erase_if(lines, [&](const std::string& line) { return line.find(start) == std::string::npos; });
    ASSERT_EQ(lines.size(), 1u) << log.text();
    const std::string& line = lines[0];
    EXPECT_NE(line.find(start + host + " " + path + ": " + step + ": "), std::string::npos) << line;
    EXPECT_NE(line.find(failure.cause), std::string::npos) << line;
    expectNoSecretIn(log);
}

// The application's own callback, as the service builds it, with a field
// after the verifier.
inline std::string tumblrCallback()
{
    return std::string("kestrova-tumblr://oauth?oauth_token=") + TumblrFakeService::kRequestToken +
        "&oauth_verifier=" + TumblrFakeService::kVerifier + "&x=1";
}

}  // namespace tumblr_test
