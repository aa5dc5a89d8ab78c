#include "postcard/PCConfigManager.h"

std::shared_ptr<PCConfigManager> PCConfigManager::initWithApplicationKey(std::string applicationKey)
{
    auto manager = std::make_shared<PCConfigManager>(std::move(applicationKey));
    becomeShared(manager);
    return manager;
}
