#include "webclient/OAuth.h"

#include "webclient/TwitterAccountKeys.h"

#include "foundation/UserDefaults.h"

// The signed-in account lives in the standard user defaults under the
// account keys; nothing here forces a write to disk (the defaults save
// themselves shortly after a change).

namespace {

std::string storedAccountString(std::string_view key)
{
    return fnd::UserDefaults::standard().stringForKey(key).value_or("");
}

}  // namespace

void OAuth::loadOAuthContextFromUserDefaults()
{
    auto& defaults = fnd::UserDefaults::standard();
    std::lock_guard lock(mutex_);
    token_ = storedAccountString(kTwitterOAuthTokenKey);
    tokenSecret_ = storedAccountString(kTwitterOAuthTokenSecretKey);
    authorized_ = defaults.integerForKey(kTwitterOAuthTokenAuthorizedKey) != 0;
}

void OAuth::loadOAuthTwitterContextFromUserDefaults()
{
    loadOAuthContextFromUserDefaults();
    std::lock_guard lock(mutex_);
    userID_ = storedAccountString(kTwitterUserIDKey);
    screenName_ = storedAccountString(kTwitterScreenNameKey);
}

void OAuth::saveOAuthContextToUserDefaults() const { saveOAuthContextToUserDefaults(*this); }

void OAuth::saveOAuthContextToUserDefaults(const OAuth& context)
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(context.oauth_token()), kTwitterOAuthTokenKey);
    defaults.setObject(fnd::Value(context.oauth_token_secret()), kTwitterOAuthTokenSecretKey);
    defaults.setInteger(context.oauth_token_authorized() ? 1 : 0, kTwitterOAuthTokenAuthorizedKey);
}

void OAuth::saveOAuthTwitterContextToUserDefaults() const { saveOAuthTwitterContextToUserDefaults(*this); }

void OAuth::saveOAuthTwitterContextToUserDefaults(const OAuth& context)
{
    saveOAuthContextToUserDefaults(context);
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(context.user_id()), kTwitterUserIDKey);
    defaults.setObject(fnd::Value(context.screen_name()), kTwitterScreenNameKey);
}
