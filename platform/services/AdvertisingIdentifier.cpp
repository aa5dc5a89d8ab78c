#include "services/AdvertisingIdentifier.h"

#include "services/ClassLookup.h"

#include <mutex>

namespace svc {

namespace {

std::mutex identifierMutex;
std::optional<std::string> identifierForTesting;

}  // namespace

std::optional<std::string> AdvertisingIdentifier::advertisingIdentifier()
{
    std::lock_guard lock(identifierMutex);
    if (!identifierForTesting)
        return std::nullopt;
    // A device without the service has no identifier, whatever was set.
    return classExists("ASIdentifierManager") ? identifierForTesting : std::nullopt;
}

void AdvertisingIdentifier::setAdvertisingIdentifierForTesting(std::optional<std::string> identifier)
{
    std::lock_guard lock(identifierMutex);
    identifierForTesting = std::move(identifier);
}

}  // namespace svc
