#include "PromoboardSDK/client/PMStoreFiles.h"

#include "PromoboardSDK/service/PMSDKCache.h"

#include "foundation/FileManager.h"
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"

#include <cstdio>

namespace pm_store {

namespace {

std::string entryPath(std::string_view name) { return PMSDKCache::pathForHash(PMSDKCache::hashForName(name)); }

void setAside(std::string_view name, const std::string& reason)
{
    const std::string path = entryPath(name);
    const std::string kept = path + ".damaged";
    const bool moved = std::rename(path.c_str(), kept.c_str()) == 0;
    fnd::log("promotion client: the stored \"" + std::string(name) + "\" cannot be read (" + reason + "); " +
             (moved ? "kept aside as " + kept : "left in place at " + path));
}

std::optional<fnd::Data> bytesOf(std::string_view name)
{
    fnd::Result<fnd::Data> bytes = fnd::FileManager::readFile(entryPath(name));
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

// The value of a property-list entry, or of a keyed archive of a value.
std::optional<fnd::Value> readCollection(std::string_view name)
{
    const std::optional<fnd::Data> bytes = bytesOf(name);
    if (!bytes)
        return std::nullopt;
    fnd::Result<fnd::Value> list = fnd::PropertyList::propertyListWithData(*bytes);
    if (!list) {
        setAside(name, list.error().localizedDescription());
        return std::nullopt;
    }
    if (!fnd::KeyedUnarchiver::isKeyedArchive(*list))
        return std::move(*list);
    fnd::Result<fnd::Value> archived = fnd::KeyedUnarchiver::unarchiveValueWithData(*bytes);
    if (!archived) {
        setAside(name, archived.error().localizedDescription());
        return std::nullopt;
    }
    return std::move(*archived);
}

}  // namespace

std::optional<std::vector<PMSDKNotificationRef>> readNotifications(std::string_view name)
{
    const std::optional<fnd::Data> bytes = bytesOf(name);
    if (!bytes)
        return std::nullopt;
    auto records = fnd::KeyedUnarchiver::unarchiveObjectArrayOfClassWithData<PMSDKNotification>(*bytes);
    if (!records) {
        setAside(name, records.error().localizedDescription());
        return std::nullopt;
    }
    std::erase(*records, nullptr);
    return std::move(*records);
}

bool saveNotifications(std::string_view name, const std::vector<PMSDKNotificationRef>& records)
{
    fnd::Result<fnd::Data> bytes = fnd::KeyedArchiver::archivedDataWithRootObjectArray(
        std::vector<fnd::ArchiveObject>(records.begin(), records.end()));
    if (!bytes) {
        fnd::log("promotion client: \"" + std::string(name) + "\" not saved: " + bytes.error().localizedDescription());
        return false;
    }
    return PMSDKCache::sharedInstance().cacheNSData(*bytes, PMSDKCache::hashForName(name));
}

std::optional<fnd::Value::Dictionary> readDictionary(std::string_view name)
{
    std::optional<fnd::Value> value = readCollection(name);
    if (!value)
        return std::nullopt;
    if (!value->isDictionary()) {
        setAside(name, "not a dictionary");
        return std::nullopt;
    }
    return value->dictionaryValue();
}

std::optional<fnd::Value::Array> readArray(std::string_view name)
{
    std::optional<fnd::Value> value = readCollection(name);
    if (!value)
        return std::nullopt;
    if (!value->isArray()) {
        setAside(name, "not an array");
        return std::nullopt;
    }
    return value->arrayValue();
}

std::optional<double> readArchivedNumber(std::string_view name)
{
    const std::optional<fnd::Data> bytes = bytesOf(name);
    if (!bytes)
        return std::nullopt;
    fnd::Result<fnd::Value> value = fnd::KeyedUnarchiver::unarchiveValueWithData(*bytes);
    if (!value || !value->isNumber()) {
        setAside(name, value ? "not a number" : value.error().localizedDescription());
        return std::nullopt;
    }
    return value->doubleValue();
}

bool saveArchivedNumber(std::string_view name, double number)
{
    fnd::Result<fnd::Data> bytes = fnd::KeyedArchiver::archivedDataWithRootValue(fnd::Value(number));
    return bytes && PMSDKCache::sharedInstance().cacheNSData(*bytes, PMSDKCache::hashForName(name));
}

std::optional<std::string> readText(std::string_view name)
{
    const std::optional<fnd::Data> bytes = bytesOf(name);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool exists(std::string_view name) { return PMSDKCache::fileExistsInCacheWithName(name); }

}  // namespace pm_store
