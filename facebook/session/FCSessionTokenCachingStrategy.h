#pragma once

#include "foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>

// The keys of the token dictionary (stored under these exact strings).
inline constexpr std::string_view FCTokenInformationTokenKey = "com.vorteska.fcclient:TokenInformationTokenKey";
inline constexpr std::string_view FCTokenInformationExpirationDateKey =
    "com.vorteska.fcclient:TokenInformationExpirationDateKey";
// When the token was obtained or last extended, when known.
inline constexpr std::string_view FCTokenInformationRefreshDateKey =
    "com.vorteska.fcclient:TokenInformationRefreshDateKey";
// Present (true) only for a token from a Facebook login, which may be extended.
inline constexpr std::string_view FCTokenInformationIsFacebookLoginKey =
    "com.vorteska.fcclient:TokenInformationIsFacebookLoginKey";
// 0 none, 1 system account, 2 Facebook application, 3 browser, 4 login dialog.
inline constexpr std::string_view FCTokenInformationLoginTypeLoginKey =
    "com.vorteska.fcclient:TokenInformationLoginTypeLoginKey";
// The permissions the session held, when known.
inline constexpr std::string_view FCTokenInformationPermissionsKey =
    "com.vorteska.fcclient:TokenInformationPermissionsKey";

// Keeps the Facebook access token and what belongs to it across launches:
// one dictionary in the standard user defaults (a 0600 file), written out at
// once on every change.
class FCSessionTokenCachingStrategy {
public:
    static constexpr std::string_view kDefaultKeyName = "FCAccessTokenInformationKey";

    // An empty name means kDefaultKeyName.
    explicit FCSessionTokenCachingStrategy(std::string_view accessTokenInformationKeyName = {});

    const std::string& accessTokenInformationKeyName() const { return keyName_; }

    // Replaces what is stored; false when it could not be stored or written
    // out (logged by the defaults).
    bool cacheTokenInformation(const fnd::Value::Dictionary& tokenInformation);
    // What is stored under the key (null when nothing), whatever its type:
    // check it with isValidTokenInformation.
    fnd::Value fetchTokenInformation() const;
    bool clearToken();

    // A dictionary whose token is a non-empty string and whose expiry is a date.
    static bool isValidTokenInformation(const fnd::Value& tokenInformation);

    // The cache of every session given none of its own, made on first use.
    static std::shared_ptr<FCSessionTokenCachingStrategy> defaultInstance();
    static void resetDefaultInstanceForTesting();

private:
    std::string keyName_;
};
