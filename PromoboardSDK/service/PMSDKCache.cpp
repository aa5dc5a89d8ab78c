#include "PromoboardSDK/service/PMSDKCache.h"

#include "PromoboardSDK/service/PMStringUtils.h"

#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/StringUtils.h"

#include <cmath>

namespace {

// Entries may hold the API key and the user's e-mail.
constexpr unsigned kEntryPermissions = 0600;

bool writeCacheEntry(std::string_view hash, const fnd::Result<fnd::Data>& bytes)
{
    const std::string path = PMSDKCache::pathForHash(hash);
    fnd::Result<void> written = bytes ? fnd::FileManager::writeFileAtomically(path, *bytes, kEntryPermissions)
                                      : fnd::Result<void>(bytes.error());
    if (!written)
        fnd::log("promotion cache: " + path + " not written: " + written.error().localizedDescription());
    return written.ok();
}

// A dictionary or an array: a property list when one can carry it, else a
// keyed archive of the value (which keeps nulls).
bool writeCacheCollection(const fnd::Value& collection, std::string_view hash)
{
    if (hash.empty())
        return false;
    if (fnd::PropertyList::isValidPropertyList(collection))
        return writeCacheEntry(hash, fnd::PropertyList::dataWithPropertyList(collection));
    return writeCacheEntry(hash, fnd::KeyedArchiver::archivedDataWithRootValue(collection));
}

// A property list as it was stored, or the value of the keyed archive it is.
std::optional<fnd::Value> readCacheCollection(const fnd::Data& bytes)
{
    fnd::Result<fnd::Value> list = fnd::PropertyList::propertyListWithData(bytes);
    if (!list)
        return std::nullopt;
    if (!fnd::KeyedUnarchiver::isKeyedArchive(*list))
        return std::move(*list);
    fnd::Result<fnd::Value> archived = fnd::KeyedUnarchiver::unarchiveValueWithData(bytes);
    if (!archived)
        return std::nullopt;
    return std::move(*archived);
}

fnd::Value readCacheEntry(const fnd::Data& bytes, PMSDKCache::Type type)
{
    switch (type) {
    case PMSDKCache::Type::Data: return fnd::Value(bytes);
    case PMSDKCache::Type::String: {
        // A dictionary's or an array's file is no text entry.
        const std::optional<fnd::Value> collection = readCacheCollection(bytes);
        if (collection && (collection->isDictionary() || collection->isArray()))
            return {};
        return fnd::Value(std::string(bytes.begin(), bytes.end()));
    }
    case PMSDKCache::Type::Dictionary: {
        std::optional<fnd::Value> collection = readCacheCollection(bytes);
        return collection && collection->isDictionary() ? std::move(*collection) : fnd::Value();
    }
    case PMSDKCache::Type::Array: {
        std::optional<fnd::Value> collection = readCacheCollection(bytes);
        return collection && collection->isArray() ? std::move(*collection) : fnd::Value::array();
    }
    }
    return {};
}

}  // namespace

PMSDKCache& PMSDKCache::sharedInstance()
{
    static PMSDKCache shared;
    return shared;
}

std::string PMSDKCache::hashForName(std::string_view name) { return PMStringUtils::PMMD5Hash(name); }

std::string PMSDKCache::pathForHash(std::string_view hash)
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::cachesDirectory(),
                                              std::string(hash) + std::string(kFileExtension));
}

bool PMSDKCache::itemIsInCache(std::string_view name)
{
    return itemIsInCache(name, std::string_view(), kDefaultMaxAge);
}

bool PMSDKCache::itemIsInCache(std::string_view name, std::string_view hash)
{
    return itemIsInCache(name, hash, kDefaultMaxAge);
}

bool PMSDKCache::itemIsInCache(std::string_view name, double maxAge)
{
    return itemIsInCache(name, std::string_view(), maxAge);
}

bool PMSDKCache::itemIsInCache(std::string_view name, std::string_view hash, double maxAge)
{
    const std::string path = pathForHash(hash.empty() ? hashForName(name) : std::string(hash));
    if (!fnd::FileManager::fileExists(path))
        return false;
    if (maxAge <= 0)
        return true;
    const fnd::Result<fnd::FileAttributes> attributes = fnd::FileManager::attributesOfItem(path);
    if (!attributes)
        return true;
    const double age = std::fabs(fnd::Date::now().timeIntervalSince(attributes->modificationDate));
    return age < maxAge;
}

bool PMSDKCache::fileExistsInCacheWithName(std::string_view name)
{
    return fileExistsInCacheWithHash(hashForName(name));
}

bool PMSDKCache::fileExistsInCacheWithHash(std::string_view hash)
{
    return !hash.empty() && fnd::FileManager::fileExists(pathForHash(hash));
}

void PMSDKCache::saveToCacheUsingFilename(const fnd::Value& object, std::string_view name)
{
    if (object.isNull() || name.empty())
        return;
    saveToCacheUsingHash(object, hashForName(name));
}

void PMSDKCache::saveToCacheUsingHash(const fnd::Value& object, std::string_view hash)
{
    PMSDKCache& writer = sharedInstance();
    switch (object.type()) {
    case fnd::Value::Type::Dictionary: writer.cacheDictionary(object.dictionaryValue(), hash); break;
    case fnd::Value::Type::Data: writer.cacheNSData(object.data(), hash); break;
    case fnd::Value::Type::Array: writer.cacheNSArray(object.arrayValue(), hash); break;
    case fnd::Value::Type::String: writer.cacheNSString(object.string(), hash); break;
    default: break;
    }
}

bool PMSDKCache::cacheDictionary(const fnd::Value::Dictionary& dictionary, std::string_view hash)
{
    return writeCacheCollection(fnd::Value(dictionary), hash);
}

bool PMSDKCache::cacheNSArray(const fnd::Value::Array& array, std::string_view hash)
{
    return writeCacheCollection(fnd::Value(array), hash);
}

bool PMSDKCache::cacheNSData(const fnd::Data& data, std::string_view hash)
{
    return !hash.empty() && writeCacheEntry(hash, data);
}

bool PMSDKCache::cacheNSString(const std::string& text, std::string_view hash)
{
    return !hash.empty() && writeCacheEntry(hash, fnd::Data(text.begin(), text.end()));
}

bool PMSDKCache::cacheObject(const fnd::Archivable& object, std::string_view hash)
{
    return !hash.empty() && writeCacheEntry(hash, fnd::KeyedArchiver::archivedDataWithRootObject(object));
}

fnd::Value PMSDKCache::getObjectFromCacheWithFilename(std::string_view name, Type type)
{
    return getObjectFromCacheWithHash(hashForName(name), type);
}

fnd::Value PMSDKCache::getObjectFromCacheWithHash(std::string_view hash, Type type)
{
    const fnd::Value nothing = type == Type::Array ? fnd::Value::array() : fnd::Value();
    if (hash.empty())
        return nothing;
    const fnd::Result<fnd::Data> bytes = fnd::FileManager::readFile(pathForHash(hash));
    if (!bytes)
        return nothing;
    if (type == Type::Data)
        sharedInstance().keepItem(std::string(hash), *bytes);
    return readCacheEntry(*bytes, type);
}

fnd::ArchiveObject PMSDKCache::getArchivedObjectFromCacheWithHash(std::string_view hash,
                                                                  const std::vector<fnd::ArchiveClass>& classes)
{
    if (hash.empty())
        return nullptr;
    fnd::Result<fnd::KeyedUnarchiver> unarchiver =
        fnd::KeyedUnarchiver::forReadingWithContentsOfFile(pathForHash(hash));
    if (!unarchiver)
        return nullptr;
    fnd::ArchiveObject object = unarchiver->decodeObjectOfClasses(fnd::KeyedArchiver::kRootKey, classes);
    if (!unarchiver->finishDecoding())
        return nullptr;
    return object;
}

void PMSDKCache::deleteFileFromCacheWithName(std::string_view name) { deleteFileFromCacheWithHash(hashForName(name)); }

void PMSDKCache::deleteFileFromCacheWithHash(std::string_view hash)
{
    if (!fileExistsInCacheWithHash(hash))
        return;
    if (fnd::Result<void> removed = fnd::FileManager::removeItem(pathForHash(hash)); !removed)
        fnd::log("promotion cache: " + removed.error().localizedDescription());
}

void PMSDKCache::resetEntireCache()
{
    const std::string folder = fnd::Paths::cachesDirectory();
    const fnd::Result<std::vector<std::string>> names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names)
        return;
    for (const std::string& name : *names) {
        if (!fnd::containsString(name, kFileExtension))
            continue;
        if (fnd::Result<void> removed = fnd::FileManager::removeItem(fnd::Paths::appendingPathComponent(folder, name));
            !removed)
            fnd::log("promotion cache: " + removed.error().localizedDescription());
    }
}

std::map<std::string, fnd::Data> PMSDKCache::allItems() const
{
    std::lock_guard guard(itemsLock_);
    return allItems_;
}

void PMSDKCache::setAllItems(std::map<std::string, fnd::Data> items)
{
    std::lock_guard guard(itemsLock_);
    allItems_ = std::move(items);
}

void PMSDKCache::keepItem(const std::string& hash, const fnd::Data& data)
{
    std::lock_guard guard(itemsLock_);
    allItems_[hash] = data;
}
