#include "network/CredentialStorage.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"

namespace net {

namespace {

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<CredentialStorage>& sharedSlot()
{
    // Never destroyed: a connection on a worker may still ask it for a
    // password while the process exits.
    static auto* const storage = new std::shared_ptr<CredentialStorage>;
    return *storage;
}

fnd::Value credentialAsValue(const HTTPCredentials& credentials)
{
    auto value = fnd::Value::dictionary({{"user", credentials.username}, {"password", credentials.password}});
    if (credentials.domain)
        value.mutableDictionary()["domain"] = *credentials.domain;
    return value;
}

std::optional<HTTPCredentials> credentialFromValue(const fnd::Value& value)
{
    const auto* user = value.find("user");
    const auto* password = value.find("password");
    if (!user || !password || !user->isString() || !password->isString())
        return std::nullopt;
    HTTPCredentials credentials{user->string(), password->string(), std::nullopt};
    if (const auto* domain = value.find("domain"); domain && domain->isString())
        credentials.domain = domain->string();
    return credentials;
}

}  // namespace

ProtectionSpace ProtectionSpace::server(std::string host, int port, std::string protocol,
                                        std::optional<std::string> realm)
{
    return ProtectionSpace{std::move(host), port, std::move(protocol), std::move(realm)};
}

ProtectionSpace ProtectionSpace::proxy(std::string host, int port, std::optional<std::string> realm)
{
    return ProtectionSpace{std::move(host), port, "http-proxy", std::move(realm)};
}

std::string ProtectionSpace::key() const
{
    // A realm that is absent differs from an empty one.
    return protocol + "://" + host + ":" + std::to_string(port) + (realm ? " realm=" + *realm : std::string());
}

std::shared_ptr<CredentialStorage> CredentialStorage::shared()
{
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot())
        sharedSlot() = permanent(defaultFilePath());
    return sharedSlot();
}

void CredentialStorage::setShared(std::shared_ptr<CredentialStorage> storage)
{
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(storage);
}

std::shared_ptr<CredentialStorage> CredentialStorage::memory()
{
    return std::shared_ptr<CredentialStorage>(new CredentialStorage(std::nullopt));
}

std::shared_ptr<CredentialStorage> CredentialStorage::permanent(std::string path)
{
    return std::shared_ptr<CredentialStorage>(new CredentialStorage(std::move(path)));
}

std::string CredentialStorage::defaultFilePath()
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), "Credentials/Credentials.plist");
}

CredentialStorage::CredentialStorage(std::optional<std::string> path) : path_(std::move(path))
{
    std::lock_guard lock(mutex_);
    loadLocked();
}

void CredentialStorage::loadLocked()
{
    if (!path_ || !fnd::FileManager::fileExists(*path_))
        return;
    auto list = fnd::PropertyList::propertyListWithContentsOfFile(*path_);
    if (!list || !list->isDictionary()) {
        std::string reason = list ? "its root is not a dictionary" : list.error().localizedDescription();
        std::string aside = *path_ + ".corrupt";
        fnd::FileManager::removeItem(aside);
        auto moved = fnd::FileManager::moveItem(*path_, aside);
        fnd::log("Credentials in " + *path_ + " are damaged (" + reason + "); starting empty" +
                 (moved ? ", the old file is kept as " + aside : std::string()));
        return;
    }
    for (const auto& [key, value] : list->dictionaryValue())
        if (auto credentials = credentialFromValue(value))
            byKey_.emplace(key, std::move(*credentials));
}

fnd::Result<void> CredentialStorage::saveLocked() const
{
    if (!path_)
        return {};
    auto list = fnd::Value::dictionary();
    for (const auto& [key, credentials] : byKey_)
        list.mutableDictionary()[key] = credentialAsValue(credentials);
    auto data = FND_TRY(fnd::PropertyList::dataWithPropertyList(list));
    FND_TRY(fnd::FileManager::createDirectory(fnd::Paths::deletingLastPathComponent(*path_)));
    return fnd::FileManager::writeFileAtomically(*path_, data, 0600);
}

std::optional<HTTPCredentials> CredentialStorage::defaultCredential(const ProtectionSpace& space) const
{
    std::lock_guard lock(mutex_);
    auto found = byKey_.find(space.key());
    if (found == byKey_.end())
        return std::nullopt;
    return found->second;
}

fnd::Result<void> CredentialStorage::setDefaultCredential(const HTTPCredentials& credentials,
                                                          const ProtectionSpace& space)
{
    std::lock_guard lock(mutex_);
    byKey_[space.key()] = credentials;
    return saveLocked();
}

fnd::Result<void> CredentialStorage::removeDefaultCredential(const ProtectionSpace& space)
{
    std::lock_guard lock(mutex_);
    if (byKey_.erase(space.key()) == 0)
        return {};
    return saveLocked();
}

}  // namespace net
