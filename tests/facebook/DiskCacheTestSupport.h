#pragma once

// What the reply cache's tests share: a cache over a fresh folder, waiting for
// its queues, and what the folder and the table hold.

#include "facebook/cache/FCCacheDatabase.h"
#include "facebook/cache/FCDataDiskCache.h"

#include "support/TestHome.h"

#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/URL.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace disk_cache_test {

inline fnd::URL url(const std::string& text) { return *fnd::URL::parse(text); }

inline fnd::Data bytes(size_t size, uint8_t fill = 7) { return fnd::Data(size, fill); }

// Waits until every step queued so far has run: the database steps, then the
// file deletions they queued.
inline void drain(FCDataDiskCache& cache)
{
    if (cache.cacheIndex())
        cache.cacheIndex()->databaseQueue()->sync([] {});
    cache.fileQueue()->sync([] {});
}

// Lets the cache go and waits until its database is closed, as a quit would.
inline void close(std::shared_ptr<FCDataDiskCache>& cache)
{
    drain(*cache);
    std::shared_ptr<fnd::DispatchQueue> databaseQueue;
    if (cache->cacheIndex())
        databaseQueue = cache->cacheIndex()->databaseQueue();
    cache.reset();
    if (databaseQueue)
        databaseQueue->sync([] {});
}

inline std::vector<FCCacheRow> rowsIn(const std::string& folder)
{
    auto database = FCCacheDatabase::open(folder);
    if (!database)
        return {};
    return database->query("SELECT uuid, key, access_time, file_size FROM cache_index ORDER BY key")
        .value_or(std::vector<FCCacheRow>{});
}

// The folder's entry files (cache.db and its journals left out).
inline std::vector<std::string> entryFiles(const std::string& folder)
{
    std::vector<std::string> names;
    const auto all = fnd::FileManager::contentsOfDirectory(folder);
    for (const std::string& name : all ? *all : std::vector<std::string>{})
        if (!name.starts_with(FCCacheDatabase::kFileName))
            names.push_back(name);
    return names;
}

// Why the folder and the table disagree, or "" when every row names a file
// of its size, every file is named by a row and `usage` is the sum of sizes.
inline std::string disagreement(const std::string& folder, uint64_t usage)
{
    const std::vector<FCCacheRow> rows = rowsIn(folder);
    std::vector<std::string> named;
    uint64_t total = 0;
    for (const FCCacheRow& row : rows) {
        const auto attributes =
            fnd::FileManager::attributesOfItem(fnd::Paths::appendingPathComponent(folder, row.uuid));
        if (!attributes)
            return "row " + row.key + " names a missing file";
        if (attributes->size != uint64_t(row.fileSize))
            return "row " + row.key + " has size " + std::to_string(row.fileSize) + ", its file " +
                std::to_string(attributes->size);
        named.push_back(row.uuid);
        total += uint64_t(row.fileSize);
    }
    std::vector<std::string> files = entryFiles(folder);
    std::sort(named.begin(), named.end());
    if (files != named)
        return std::to_string(files.size()) + " entry files for " + std::to_string(named.size()) + " rows";
    if (total != usage)
        return "usage " + std::to_string(usage) + ", files " + std::to_string(total);
    return "";
}

// Sets the wall clock to `seconds` after 1 January 2001 while it lives.
class FixedClock {
public:
    FixedClock()
    {
        fnd::Date::setNowForTesting([this] { return fnd::Date::fromTimeIntervalSinceReferenceDate(seconds_.load()); });
    }
    ~FixedClock() { fnd::Date::setNowForTesting(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    void set(double seconds) { seconds_.store(seconds); }

private:
    std::atomic<double> seconds_ = 1000;
};

class TokenHolder : public FCAccessTokenSource {
public:
    explicit TokenHolder(std::string token) : token_(std::move(token)) {}
    std::string accessToken() const override { return token_; }

private:
    std::string token_;
};

}  // namespace disk_cache_test
