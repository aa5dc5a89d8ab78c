#pragma once

#include "facebook/cache/FCAccessTokenSource.h"
#include "facebook/cache/FCCacheIndex.h"
#include "facebook/cache/FCCacheIndexFileDelegate.h"

#include "foundation/Cache.h"
#include "foundation/DispatchQueue.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <memory>
#include <string>

// The Facebook client's cache of downloaded bytes by URL, kept across
// launches: up to `cacheSizeMemory` bytes in memory, and on disk one file per
// URL in `dataCachePath` with an FCCacheIndex over them. The URL connection
// stores the service's CDN replies here, and a logout that clears the token
// drops the session's entries. When the index cannot be opened the cache
// works from memory alone.
//
// Calls come from the client's thread. Files are written and deleted on the
// serial `fileQueue`, so a read right after a store may miss.
class FCDataDiskCache : public FCCacheIndexFileDelegate, public std::enable_shared_from_this<FCDataDiskCache> {
public:
    static constexpr const char* kFolderName = "DataDiskCache";
    static constexpr size_t kDefaultCacheSizeMemory = 1048576;

    // The process's cache over "DataDiskCache" in the caches folder, made on
    // first use and kept for the whole process.
    static std::shared_ptr<FCDataDiskCache> sharedCache();
    // Tests: the next sharedCache() makes a new one (over the folder of the
    // home then in use).
    static void resetSharedCacheForTesting();
    // A cache over another folder (tests, tools).
    static std::shared_ptr<FCDataDiskCache> create(std::string folder);

    std::shared_ptr<const fnd::Data> dataForURL(const fnd::URL& url);
    void setData(fnd::Data data, const fnd::URL& url);
    void removeDataForUrl(const fnd::URL& url);
    // Drops every entry that is not a request of a session (no
    // "access_token" in its URL) and, when `session` has a token, every entry
    // whose URL carries it. Nothing for no session.
    void removeDataForSession(const FCAccessTokenSource* session);

    size_t cacheSizeMemory() const { return inMemoryCache_.totalCostLimit(); }
    void setCacheSizeMemory(size_t bytes) { inMemoryCache_.setTotalCostLimit(bytes); }
    const std::string& dataCachePath() const { return dataCachePath_; }
    const std::shared_ptr<fnd::DispatchQueue>& fileQueue() const { return fileQueue_; }
    // Null while the cache works from memory alone.
    const std::shared_ptr<FCCacheIndex>& cacheIndex() const { return cacheIndex_; }

    bool cacheIndex(FCCacheIndex& index, const std::string& writeFileWithName, const fnd::Data& data) override;
    void cacheIndex(FCCacheIndex& index, const std::string& deleteFileWithName) override;

private:
    explicit FCDataDiskCache(std::string folder);
    std::string pathOf(const std::string& fileName) const;

    fnd::Cache<std::string, std::shared_ptr<const fnd::Data>> inMemoryCache_;
    const std::string dataCachePath_;
    const std::shared_ptr<fnd::DispatchQueue> fileQueue_;
    std::shared_ptr<FCCacheIndex> cacheIndex_;
};
