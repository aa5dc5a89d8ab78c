#pragma once

// A token in the cache as a Facebook login leaves it, with the session
// wrapper's own permissions: the wrapper's session opens on it at once, with
// no dialog.

#include "facebook/session/FCSessionTokenCachingStrategy.h"
#include "facebook/session/VTFacebookSession.h"

#include "foundation/Date.h"

#include <string>

namespace picker_test {

inline bool cacheWrapperToken(const std::string& token)
{
    const fnd::Date now = fnd::Date::now();
    fnd::Value::Array permissions;
    for (const std::string& permission : VTFacebookSession::defaultPermissions())
        permissions.emplace_back(permission);
    return FCSessionTokenCachingStrategy().cacheTokenInformation({
        {std::string(FCTokenInformationTokenKey), token},
        {std::string(FCTokenInformationExpirationDateKey), now.addingTimeInterval(60 * 86400.0)},
        {std::string(FCTokenInformationRefreshDateKey), now},
        {std::string(FCTokenInformationIsFacebookLoginKey), true},
        {std::string(FCTokenInformationLoginTypeLoginKey), int(FCSessionLoginTypeFacebookApplication)},
        {std::string(FCTokenInformationPermissionsKey), fnd::Value(std::move(permissions))},
    });
}

}  // namespace picker_test
