#pragma once

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Value.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The promotion client's file cache: each entry one file in the caches
// folder, "<md5 of the logical name>.afcache", judged fresh by its
// modification date. It keeps the notification list, read marks, usage
// events, the string table, service answers and images, some of which hold
// the API key and the user's e-mail: files are private (0600) and written
// atomically, so a reader sees the old entry or the new one, never a part.
//
// Dictionaries and arrays are stored as property lists, or as a keyed
// archive when a property list cannot carry them (a null inside); texts as
// UTF-8, data as it is, the client's own objects as keyed archives. An
// empty name or hash stands for none: nothing is saved, read or deleted.
class PMSDKCache {
public:
    // What an entry is read as.
    enum class Type { Dictionary, Data, Array, String };

    static constexpr double kDefaultMaxAge = 7200;
    static constexpr std::string_view kFileExtension = ".afcache";

    static PMSDKCache& sharedInstance();

    static std::string hashForName(std::string_view name);
    static std::string pathForHash(std::string_view hash);

    // Present and younger than the maximum age (any age when it is 0 or
    // less). The hash, when given, is the name's precomputed one.
    static bool itemIsInCache(std::string_view name);
    static bool itemIsInCache(std::string_view name, std::string_view hash);
    static bool itemIsInCache(std::string_view name, double maxAge);
    static bool itemIsInCache(std::string_view name, std::string_view hash, double maxAge);
    // Present, whatever its age.
    static bool fileExistsInCacheWithName(std::string_view name);
    static bool fileExistsInCacheWithHash(std::string_view hash);

    // Writes a dictionary, data, array or text under the name's hash (or
    // the hash); null and other values are not written.
    static void saveToCacheUsingFilename(const fnd::Value& object, std::string_view name);
    static void saveToCacheUsingHash(const fnd::Value& object, std::string_view hash);
    // Whether the file was written.
    bool cacheDictionary(const fnd::Value::Dictionary& dictionary, std::string_view hash);
    bool cacheNSData(const fnd::Data& data, std::string_view hash);
    bool cacheNSArray(const fnd::Value::Array& array, std::string_view hash);
    bool cacheNSString(const std::string& text, std::string_view hash);
    // One of the client's own objects, as a keyed archive.
    bool cacheObject(const fnd::Archivable& object, std::string_view hash);

    // The entry read as the type, whatever its age: null when it is missing,
    // unreadable or of another type, except for arrays, which then read as
    // an empty array. Data read is also kept in allItems.
    static fnd::Value getObjectFromCacheWithFilename(std::string_view name, Type type);
    static fnd::Value getObjectFromCacheWithHash(std::string_view hash, Type type);
    // An object stored by cacheObject, made only from the classes given;
    // null when missing or unreadable.
    static fnd::ArchiveObject getArchivedObjectFromCacheWithHash(std::string_view hash,
                                                                 const std::vector<fnd::ArchiveClass>& classes);

    static void deleteFileFromCacheWithName(std::string_view name);
    static void deleteFileFromCacheWithHash(std::string_view hash);
    // Removes every file of the caches folder whose name holds ".afcache".
    static void resetEntireCache();

    // Hash -> data of every data entry read, for the request layer's images.
    std::map<std::string, fnd::Data> allItems() const;
    void setAllItems(std::map<std::string, fnd::Data> items);

private:
    PMSDKCache() = default;
    void keepItem(const std::string& hash, const fnd::Data& data);

    mutable std::mutex itemsLock_;
    std::map<std::string, fnd::Data> allItems_;
};
