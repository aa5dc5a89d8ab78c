#pragma once

#include <optional>
#include <string>

namespace svc {

// The device's advertising identifier, as a UUID string. Only devices with
// the platform's advertising service ("ASIdentifierManager") have one; this
// platform has none, so the answer is nothing unless a test sets one.
class AdvertisingIdentifier {
public:
    static std::optional<std::string> advertisingIdentifier();
    // The identifier answered while the service's class is reported
    // present (setClassExistsOverrideForTesting); nothing: none again.
    static void setAdvertisingIdentifierForTesting(std::optional<std::string> identifier);
};

}  // namespace svc
