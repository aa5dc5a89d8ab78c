// The store's display rules: which notifications of each type are shown
// now, which read ones disappear, the read marks, expiry and the order.
#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"

#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/client/PMStoreFiles.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMServiceValues.h"
#include "PromoboardSDK/service/PMStringUtils.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

using Store = PMPromoBoardNotificationTableDelegate;

namespace {

constexpr int64_t kUnlimitedRepeats = 99999999;

std::set<int> identifiersIn(const fnd::Value::Array& array)
{
    std::set<int> identifiers;
    for (const fnd::Value& entry : array)
        if (const auto identifier = pm_values::clampedInteger(entry, INT32_MIN, INT32_MAX))
            identifiers.insert(int(*identifier));
    return identifiers;
}

fnd::Value::Array arrayOf(const std::set<int>& identifiers)
{
    fnd::Value::Array array;
    for (int identifier : identifiers)
        array.emplace_back(identifier);
    return array;
}

// The type cache by identifier.
std::map<int, PMSDKNotificationRef> readTypeCache(int type)
{
    std::map<int, PMSDKNotificationRef> cache;
    for (PMSDKNotificationRef& entry :
         pm_store::readNotifications(Store::typeCacheName(type)).value_or(std::vector<PMSDKNotificationRef>{}))
        cache[entry->notificationID] = std::move(entry);
    return cache;
}

void saveTypeCache(int type, const std::map<int, PMSDKNotificationRef>& cache)
{
    std::vector<PMSDKNotificationRef> records;
    for (const auto& [identifier, entry] : cache)
        records.push_back(entry);
    pm_store::saveNotifications(Store::typeCacheName(type), records);
}

void newestFirst(std::vector<PMSDKNotificationRef>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return PMSDKNotification::sortByTimestamp(*b, *a); });
}

bool hasExpired(const PMSDKNotification& entry, double utcDate)
{
    const auto expiration = pm_values::number(entry.rawValue("expiration_date"));
    return expiration && !(*expiration > utcDate);
}

// Shown no more often than "repeatInterval" seconds apart.
bool repeatIntervalHasPassed(const fnd::Value& raw, double now)
{
    const auto interval = pm_values::number(raw["repeatInterval"]);
    const auto lastPrinted = pm_values::number(raw["lastPrinted"]);
    return !interval || !lastPrinted || now - *lastPrinted >= *interval;
}

}  // namespace

std::vector<int> Store::typesInDefinitions() const
{
    std::vector<int> types;
    for (const auto& [key, definition] : pm_store::readDictionary(kTypesFile).value_or(fnd::Value::Dictionary{}))
        if (const auto type = pm_values::clampedInteger(fnd::Value(key), INT32_MIN, INT32_MAX))
            types.push_back(int(*type));
    return types;
}

void Store::mergeAndLoad()
{
    std::lock_guard files(filesLock_);
    const auto definitions = pm_store::readDictionary(kTypesFile);
    if (!definitions)
        return;
    const auto readIDs = pm_store::readArray(kReadFile);
    const std::set<int> read = readIDs ? identifiersIn(*readIDs) : std::set<int>{};
    const double utc = utcDate();
    const double now = PMStringUtils::UTCTimeNowDouble();
    const std::string session = PMPromoBoardSDK::getSessionID();
    std::vector<PMSDKNotificationRef> result;
    for (const auto& [key, definition] : *definitions) {
        const auto type = pm_values::clampedInteger(fnd::Value(key), INT32_MIN, INT32_MAX);
        if (!type)
            continue;
        std::map<int, PMSDKNotificationRef> cache = readTypeCache(int(*type));
        std::vector<PMSDKNotificationRef> candidates;
        withNotifications([&](auto& list) {
            for (const PMSDKNotificationRef& live : list) {
                if (live->notificationType != *type || idIsRecalled(live->notificationID))
                    continue;
                const auto cached = cache.find(live->notificationID);
                if (cached == cache.end()) {
                    candidates.push_back(live);
                    continue;
                }
                // What the device counted of its showings survives the service's fresh copy.
                const fnd::Value old = cached->second->rawJson();
                if (const fnd::Value* count = old.find("printCount")) {
                    live->updateRawJson([&](fnd::Value& raw) {
                        raw.set("printCount", *count);
                        if (const fnd::Value* last = old.find("lastPrinted"))
                            raw.set("lastPrinted", *last);
                        else
                            raw.remove("lastPrinted");
                    });
                }
                cached->second = live;
            }
        });
        for (const auto& [identifier, entry] : cache)
            candidates.push_back(entry);
        std::vector<PMSDKNotificationRef> unreadOnes, readOnes;
        for (const PMSDKNotificationRef& entry : candidates)
            (readIDs && read.count(entry->notificationID) ? readOnes : unreadOnes).push_back(entry);
        newestFirst(unreadOnes);
        newestFirst(readOnes);
        candidates = unreadOnes;
        candidates.insert(candidates.end(), readOnes.begin(), readOnes.end());
        if (readIDs)
            for (const PMSDKNotificationRef& entry : candidates)
                entry->setIsReadWithoutSavingFiles(read.count(entry->notificationID) > 0);
        std::map<int, PMSDKNotificationRef> updated;
        for (const PMSDKNotificationRef& entry : candidates)
            updated[entry->notificationID] = entry;
        saveTypeCache(int(*type), updated);

        const auto limit = [&, &definition = definition](const char* name) {
            return definition.isDictionary() ? pm_values::clampedInteger(definition[name], 0, INT32_MAX).value_or(0)
                                             : int64_t{0};
        };
        const int64_t minimum = limit("min"), maximum = limit("max");
        std::vector<PMSDKNotificationRef> chosen;
        const auto isChosen = [&](const PMSDKNotificationRef& entry) {
            return std::find(chosen.begin(), chosen.end(), entry) != chosen.end();
        };
        for (const PMSDKNotificationRef& entry : candidates) {
            if (int64_t(chosen.size()) >= maximum)
                break;
            if (entry->isRead() || hasExpired(*entry, utc) || entry->timestamp > utc)
                continue;
            const fnd::Value raw = entry->rawJson();
            const int64_t maxRepeats = pm_values::integer(raw["maxRepeatCount"]).value_or(kUnlimitedRepeats);
            const int64_t printCount = pm_values::integer(raw["printCount"]).value_or(0);
            const bool sameSession = pm_values::describe(raw["sessionid"]) == session && raw.contains("sessionid");
            if (printCount < maxRepeats && (repeatIntervalHasPassed(raw, now) || sameSession))
                chosen.push_back(entry);
        }
        for (const PMSDKNotificationRef& entry : candidates) {
            if (int64_t(chosen.size()) >= minimum)
                break;
            if (isChosen(entry) || hasExpired(*entry, utc) || entry->timestamp > utc)
                continue;
            if (repeatIntervalHasPassed(entry->rawJson(), utc))
                chosen.push_back(entry);
        }
        result.insert(result.end(), chosen.begin(), chosen.end());
    }
    setNotifications(std::move(result));
}

void Store::makeDisappear()
{
    std::lock_guard files(filesLock_);
    if (!pm_store::exists(kTypesFile))
        return;
    const double delay = pm_store::readArchivedNumber(kDisappearFile).value_or(kDefaultDisappearTime);
    fnd::Value::Dictionary readTimes = pm_store::readDictionary(kReadTimeFile).value_or(fnd::Value::Dictionary{});
    std::set<int> read = identifiersIn(pm_store::readArray(kReadFile).value_or(fnd::Value::Array{}));
    std::set<int> disappeared = identifiersIn(pm_store::readArray(kDisappearedFile).value_or(fnd::Value::Array{}));
    const double now = PMStringUtils::UTCTimeNowDouble();
    std::set<int> removed;
    bool readTimesChanged = false;
    for (int type : typesInDefinitions()) {
        std::map<int, PMSDKNotificationRef> cache = readTypeCache(type);
        bool changed = false;
        for (int identifier : disappeared)
            if (cache.erase(identifier)) {
                removed.insert(identifier);
                changed = true;
            }
        for (int identifier : read) {
            if (!cache.count(identifier))
                continue;
            const std::string key = std::to_string(identifier);
            const auto readTime = readTimes.count(key) ? pm_values::number(readTimes[key]) : std::nullopt;
            if (!readTime) {
                readTimes[key] = PMStringUtils::UTCTimeNow();
                readTimesChanged = true;
            } else if (*readTime < now - delay) {
                cache.erase(identifier);
                removed.insert(identifier);
                changed = true;
            }
        }
        if (changed)
            saveTypeCache(type, cache);
    }
    if (removed.empty()) {
        if (readTimesChanged)
            PMSDKCache::saveToCacheUsingFilename(fnd::Value(readTimes), kReadTimeFile);
        return;
    }
    for (int identifier : removed) {
        read.erase(identifier);
        readTimes.erase(std::to_string(identifier));
        disappeared.insert(identifier);
    }
    // The disappeared ids go first: were the process to end between the
    // saves, a type cache saved before them would bring an entry back as new.
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(arrayOf(disappeared)), kDisappearedFile);
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(arrayOf(read)), kReadFile);
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(readTimes), kReadTimeFile);
    saveList();
}

void Store::saveList()
{
    std::lock_guard files(filesLock_);
    if (notifications().empty())
        return;
    const std::set<int> disappeared =
        identifiersIn(pm_store::readArray(kDisappearedFile).value_or(fnd::Value::Array{}));
    const std::vector<PMSDKNotificationRef> kept = withNotifications([&](auto& list) {
        std::erase_if(list, [&](const PMSDKNotificationRef& entry) {
            return disappeared.count(entry->notificationID) || idIsRecalled(entry->notificationID);
        });
        return list;
    });
    pm_store::saveNotifications(kNotificationsFile, kept);
    for (int type : typesInDefinitions())
        saveType(type);
}

void Store::saveType(int type)
{
    std::lock_guard files(filesLock_);
    std::map<int, PMSDKNotificationRef> cache = readTypeCache(type);
    for (const PMSDKNotificationRef& entry : notifications())
        if (entry->notificationType == type)
            cache[entry->notificationID] = entry;
    saveTypeCache(type, cache);
}

void Store::checkRead()
{
    std::lock_guard files(filesLock_);
    const std::set<int> read = identifiersIn(pm_store::readArray(kReadFile).value_or(fnd::Value::Array{}));
    for (const PMSDKNotificationRef& entry : notifications())
        if (!entry->isRead() && read.count(entry->notificationID))
            entry->setIsReadWithoutSavingFiles(true);
}

void Store::saveRead(std::optional<int> marked)
{
    std::lock_guard files(filesLock_);
    fnd::Value::Array stored = pm_store::readArray(kReadFile).value_or(fnd::Value::Array{});
    std::set<int> read = identifiersIn(stored);
    bool added = false;
    if (marked && read.insert(*marked).second) {
        stored.emplace_back(*marked);
        added = true;
    }
    for (const PMSDKNotificationRef& entry : notifications())
        if (entry->isRead() && read.insert(entry->notificationID).second) {
            stored.emplace_back(entry->notificationID);
            added = true;
        }
    if (added)
        PMSDKCache::saveToCacheUsingFilename(fnd::Value(stored), kReadFile);
}

void Store::saveReadTime(int identifier)
{
    std::lock_guard files(filesLock_);
    fnd::Value::Dictionary readTimes = pm_store::readDictionary(kReadTimeFile).value_or(fnd::Value::Dictionary{});
    readTimes[std::to_string(identifier)] = PMStringUtils::UTCTimeNow();
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(readTimes), kReadTimeFile);
}

void Store::cleanExpired()
{
    if (PMSDKConfig::sharedInstance().isDisplayed())
        return;
    const double utc = utcDate();
    withNotifications([&](auto& list) {
        std::erase_if(list, [&](const PMSDKNotificationRef& entry) {
            const auto expiration = pm_values::number(entry->rawValue("expiration_date"));
            return expiration && *expiration < utc;
        });
    });
}

void Store::sort()
{
    cleanExpired();
    withNotifications([&](auto& list) {
        for (const PMSDKNotificationRef& entry : list) {
            const fnd::Value drop = entry->rawValue("dropToBottom");
            if (entry->isRead() && (drop.isNull() || drop.boolValue()))
                entry->priority = kReadPriority;
        }
        std::vector<PMSDKNotificationRef> ordered = list;
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            if (a->priority != b->priority)
                return a->priority < b->priority;
            return PMSDKNotification::sortByTimestamp(*b, *a);
        });
        list = std::move(ordered);
    });
}

// ---- class side of the rules

void Store::saveNotifications() { sharedInstance()->saveList(); }
void Store::saveNotificationsOfType(int type) { sharedInstance()->saveType(type); }
void Store::mergeAndLoadNotificationsWithCache() { sharedInstance()->mergeAndLoad(); }
void Store::makeNotificationsDisappear() { sharedInstance()->makeDisappear(); }
void Store::checkNotificationsThatHaveBeenRead() { sharedInstance()->checkRead(); }
void Store::saveNotificationsThatHaveBeenRead() { sharedInstance()->saveRead(std::nullopt); }
void Store::saveNotificationsThatHaveBeenRead(int identifier) { sharedInstance()->saveRead(identifier); }
void Store::saveReadTimeForNotificationID(int identifier) { sharedInstance()->saveReadTime(identifier); }
void Store::cleanExpiredNotifications() { sharedInstance()->cleanExpired(); }
void Store::sortNotifications() { sharedInstance()->sort(); }
