#include "services/AccountStore.h"

#include <mutex>

namespace svc {

namespace {

std::mutex factoryMutex;
std::function<std::shared_ptr<AccountStore>()> storeFactory;

}  // namespace

std::shared_ptr<AccountStore> AccountStore::make()
{
    std::function<std::shared_ptr<AccountStore>()> factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = storeFactory;
    }
    return factory ? factory() : nullptr;
}

void AccountStore::setFactoryForTesting(std::function<std::shared_ptr<AccountStore>()> factory)
{
    std::lock_guard lock(factoryMutex);
    storeFactory = std::move(factory);
}

}  // namespace svc
