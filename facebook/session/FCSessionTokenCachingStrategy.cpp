#include "facebook/session/FCSessionTokenCachingStrategy.h"

#include "foundation/UserDefaults.h"

#include <mutex>

namespace {

struct SharedTokenCache {
    std::mutex lock;
    std::shared_ptr<FCSessionTokenCachingStrategy> instance;
};

SharedTokenCache& sharedTokenCache()
{
    static SharedTokenCache shared;
    return shared;
}

}  // namespace

FCSessionTokenCachingStrategy::FCSessionTokenCachingStrategy(std::string_view accessTokenInformationKeyName)
    : keyName_(accessTokenInformationKeyName.empty() ? kDefaultKeyName : accessTokenInformationKeyName)
{
}

bool FCSessionTokenCachingStrategy::cacheTokenInformation(const fnd::Value::Dictionary& tokenInformation)
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const bool stored = defaults.setObject(fnd::Value(tokenInformation), keyName_);
    return defaults.synchronize() && stored;
}

fnd::Value FCSessionTokenCachingStrategy::fetchTokenInformation() const
{
    return fnd::UserDefaults::standard().objectForKey(keyName_);
}

bool FCSessionTokenCachingStrategy::clearToken()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.removeObjectForKey(keyName_);
    return defaults.synchronize();
}

bool FCSessionTokenCachingStrategy::isValidTokenInformation(const fnd::Value& tokenInformation)
{
    if (!tokenInformation.isDictionary())
        return false;
    const fnd::Value& token = tokenInformation[FCTokenInformationTokenKey];
    return token.isString() && !token.string().empty() &&
        tokenInformation[FCTokenInformationExpirationDateKey].isDate();
}

std::shared_ptr<FCSessionTokenCachingStrategy> FCSessionTokenCachingStrategy::defaultInstance()
{
    SharedTokenCache& shared = sharedTokenCache();
    std::lock_guard guard(shared.lock);
    if (!shared.instance)
        shared.instance = std::make_shared<FCSessionTokenCachingStrategy>();
    return shared.instance;
}

void FCSessionTokenCachingStrategy::resetDefaultInstanceForTesting()
{
    SharedTokenCache& shared = sharedTokenCache();
    std::lock_guard guard(shared.lock);
    shared.instance.reset();
}
