#pragma once

#include "postcard/PCSharedManager.h"

#include <memory>
#include <string>

// The client's configuration; this part holds the host's application key,
// which every service request carries as "appkey".
class PCConfigManager : public PCSharedManager<PCConfigManager> {
public:
    // A new manager, which becomes the shared one.
    static std::shared_ptr<PCConfigManager> initWithApplicationKey(std::string applicationKey);

    const std::string& applicationKey() const { return applicationKey_; }

    explicit PCConfigManager(std::string applicationKey) : applicationKey_(std::move(applicationKey)) {}

private:
    const std::string applicationKey_;
};
