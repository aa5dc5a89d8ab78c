#include "facebook/cache/FCDataDiskCache.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringFormat.h"

#include <exception>
#include <mutex>
#include <sys/stat.h>

namespace {

void logCacheError(std::string_view reason) { fnd::log(fnd::format("FCDiskCache error: %@", reason)); }

std::mutex& sharedCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: queued file work may run until the process ends.
std::shared_ptr<FCDataDiskCache>& sharedCacheSlot()
{
    static auto* slot = new std::shared_ptr<FCDataDiskCache>();
    return *slot;
}

}  // namespace

std::shared_ptr<FCDataDiskCache> FCDataDiskCache::sharedCache()
{
    std::lock_guard lock(sharedCacheMutex());
    auto& slot = sharedCacheSlot();
    if (!slot)
        slot = create(fnd::Paths::appendingPathComponent(fnd::Paths::cachesDirectory(), kFolderName));
    return slot;
}

void FCDataDiskCache::resetSharedCacheForTesting()
{
    std::lock_guard lock(sharedCacheMutex());
    sharedCacheSlot().reset();
}

std::shared_ptr<FCDataDiskCache> FCDataDiskCache::create(std::string folder)
{
    std::shared_ptr<FCDataDiskCache> cache(new FCDataDiskCache(std::move(folder)));
    // The keys carry access tokens: the folder and its files are the owner's
    // alone, whatever the umask.
    if (auto made = fnd::FileManager::createDirectory(cache->dataCachePath_, true, 0700); !made)
        logCacheError(made.error().localizedDescription());
    else
        ::chmod(cache->dataCachePath_.c_str(), 0700);
    cache->cacheIndex_ = FCCacheIndex::create(cache->dataCachePath_);
    if (cache->cacheIndex_)
        cache->cacheIndex_->setDelegate(cache);
    else
        logCacheError("no index in " + cache->dataCachePath_ + "; cached data stays in memory");
    return cache;
}

FCDataDiskCache::FCDataDiskCache(std::string folder)
    : dataCachePath_(std::move(folder)), fileQueue_(fnd::DispatchQueue::createSerial("File Cache Queue"))
{
    inMemoryCache_.setTotalCostLimit(kDefaultCacheSizeMemory);
}

std::string FCDataDiskCache::pathOf(const std::string& fileName) const
{
    return fnd::Paths::appendingPathComponent(dataCachePath_, fileName);
}

std::shared_ptr<const fnd::Data> FCDataDiskCache::dataForURL(const fnd::URL& url)
{
    std::shared_ptr<const fnd::Data> found;
    try {
        const std::string key = url.absoluteString();
        if (auto cached = inMemoryCache_.objectForKey(key))
            found = *cached;
        // Asked even on a memory hit: the access keeps the entry from being
        // trimmed as old.
        const auto fileName = cacheIndex_ ? cacheIndex_->fileNameForKey(key) : std::nullopt;
        if (found || !fileName)
            return found;
        auto bytes = fnd::FileManager::readFile(pathOf(*fileName));
        if (!bytes) {
            // A file not written yet, or trimmed meanwhile, is a plain miss.
            if (bytes.error().code != fnd::FileManager::ReadNoSuchFileError)
                logCacheError(bytes.error().localizedDescription());
            return found;
        }
        found = std::make_shared<const fnd::Data>(std::move(*bytes));
        inMemoryCache_.setObject(key, found, found->size());
    } catch (const std::exception& error) {
        logCacheError(error.what());
    }
    return found;
}

void FCDataDiskCache::setData(fnd::Data data, const fnd::URL& url)
{
    try {
        const std::string key = url.absoluteString();
        // Shared, not copied: the caller's time does not grow with the size.
        auto bytes = std::make_shared<const fnd::Data>(std::move(data));
        if (cacheIndex_)
            cacheIndex_->storeFileForKey(key, bytes);
        inMemoryCache_.setObject(key, bytes, bytes->size());
    } catch (const std::exception& error) {
        logCacheError(error.what());
    }
}

void FCDataDiskCache::removeDataForUrl(const fnd::URL& url)
{
    try {
        const std::string key = url.absoluteString();
        inMemoryCache_.removeObjectForKey(key);
        if (cacheIndex_)
            cacheIndex_->removeEntryForKey(key);
    } catch (const std::exception& error) {
        logCacheError(error.what());
    }
}

void FCDataDiskCache::removeDataForSession(const FCAccessTokenSource* session)
{
    if (!session)
        return;
    if (!cacheIndex_) {
        // Without an index no key can be looked up: any reply in memory may
        // be the session's, and none may outlive it.
        inMemoryCache_.removeAllObjects();
        return;
    }
    std::vector<std::string> removed = cacheIndex_->removeEntries(std::string("access_token"), true);
    if (const std::string token = session->accessToken(); !token.empty()) {
        auto withToken = cacheIndex_->removeEntries(token, false);
        removed.insert(removed.end(), withToken.begin(), withToken.end());
    }
    // The session's bytes must not stay readable from memory either.
    for (const std::string& key : removed)
        inMemoryCache_.removeObjectForKey(key);
}

bool FCDataDiskCache::cacheIndex(FCCacheIndex& /*index*/, const std::string& writeFileWithName, const fnd::Data& data)
{
    bool written = false;
    fileQueue_->sync([&] {
        const auto result = fnd::FileManager::writeFileAtomically(pathOf(writeFileWithName), data, 0600);
        if (!result)
            logCacheError(result.error().localizedDescription());
        written = result.ok();
    });
    return written;
}

void FCDataDiskCache::cacheIndex(FCCacheIndex& /*index*/, const std::string& deleteFileWithName)
{
    fileQueue_->async([path = pathOf(deleteFileWithName)] {
        if (const auto removed = fnd::FileManager::removeItemIfPresent(path); !removed)
            logCacheError(removed.error().localizedDescription());
    });
}
