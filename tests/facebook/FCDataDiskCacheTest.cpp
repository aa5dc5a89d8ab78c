#include "DiskCacheTestSupport.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace disk_cache_test;

class FCDataDiskCacheTest : public testing::Test {
protected:
    void SetUp() override { cache_ = FCDataDiskCache::create(folder_); }
    void TearDown() override
    {
        if (cache_)
            close(cache_);
    }
    void reopen()
    {
        close(cache_);
        cache_ = FCDataDiskCache::create(folder_);
    }
    FCCacheIndex& index() { return *cache_->cacheIndex(); }

    const std::string folder_ =
        fnd::Paths::appendingPathComponent(testing_support::makeTempFolder("fb"), "DataDiskCache");
    std::shared_ptr<FCDataDiskCache> cache_;
};

TEST_F(FCDataDiskCacheTest, TheSharedCacheLivesInTheCachesFolderWithTheDesignedLimits)
{
    FCDataDiskCache::resetSharedCacheForTesting();
    auto shared = FCDataDiskCache::sharedCache();
    EXPECT_EQ(shared, FCDataDiskCache::sharedCache());
    EXPECT_EQ(shared->dataCachePath(),
              fnd::Paths::appendingPathComponent(fnd::Paths::cachesDirectory(), "DataDiskCache"));
    EXPECT_EQ(shared->cacheSizeMemory(), 1048576u);
    EXPECT_EQ(shared->fileQueue()->label(), "File Cache Queue");
    ASSERT_TRUE(shared->cacheIndex());
    EXPECT_EQ(shared->cacheIndex()->diskCapacity(), 10485760u);
    EXPECT_EQ(shared->cacheIndex()->entryCacheCountLimit(), 500u);
    EXPECT_EQ(shared->cacheIndex()->databaseQueue()->label(), "Data Cache queue");
    drain(*shared);
    FCDataDiskCache::resetSharedCacheForTesting();
}

TEST_F(FCDataDiskCacheTest, AfterARestartTheRowAndFileAreReadOnceThenMemoryServes)
{
    const fnd::URL picture = url("https://cdn.example/p/1.jpg");
    cache_->setData(bytes(3000, 5), picture);
    reopen();
    EXPECT_EQ(index().currentDiskUsage(), 3000u);

    const auto first = cache_->dataForURL(picture);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, bytes(3000, 5));
    // With the file gone only memory can answer.
    for (const std::string& name : entryFiles(folder_))
        ASSERT_TRUE(fnd::FileManager::removeItem(fnd::Paths::appendingPathComponent(folder_, name)));
    const auto second = cache_->dataForURL(picture);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, bytes(3000, 5));
    EXPECT_FALSE(cache_->dataForURL(url("https://cdn.example/p/2.jpg")));
}

TEST_F(FCDataDiskCacheTest, AMissingFileIsAMissNotAnError)
{
    const fnd::URL picture = url("https://cdn.example/p/1.jpg");
    cache_->setData(bytes(10), picture);
    reopen();
    for (const std::string& name : entryFiles(folder_))
        ASSERT_TRUE(fnd::FileManager::removeItem(fnd::Paths::appendingPathComponent(folder_, name)));
    testing_support::LogCapture log;
    EXPECT_FALSE(cache_->dataForURL(picture));
    EXPECT_EQ(log.lines().size(), 0u) << log.text();
}

// Stores one entry after another, each at its own access time, with the
// designed capacity; the last takes the usage over it.
TEST_F(FCDataDiskCacheTest, ATrimRemovesTheOldestEntriesWithinTheBound)
{
    struct Store {
        const char* key;
        uint64_t size;
        double accessTime;
    };
    struct Case {
        const char* name;
        std::vector<Store> stores;
        std::vector<std::string> survivors;  // sorted
    };
    const Case cases[] = {
        {"one byte over: running totals up to 2097153 go",
         {{"a", 1048576, 1}, {"b", 1048576, 2}, {"c", 1, 3}, {"d", 1, 4}, {"e", 8388607, 5}},
         {"d", "e"}},
        {"equal access times do not count each other",
         {{"a", 1500000, 1}, {"b", 1500000, 1}, {"c", 1, 2}, {"e", 7485760, 3}},
         {"c", "e"}},
        {"an oldest entry larger than the bound frees nothing", {{"a", 3000000, 1}, {"b", 7485761, 2}}, {"a", "b"}},
        {"and the next store trims again", {{"a", 3000000, 1}, {"b", 7485761, 2}, {"c", 902847, 3}}, {"b", "c"}},
    };
    FixedClock clock;
    for (const Case& c : cases) {
        close(cache_);
        ASSERT_TRUE(fnd::FileManager::removeItem(folder_));
        cache_ = FCDataDiskCache::create(folder_);
        ASSERT_EQ(index().diskCapacity(), 10485760u);
        for (const Store& store : c.stores) {
            clock.set(store.accessTime);
            cache_->setData(bytes(store.size), url(std::string("https://cdn.example/") + store.key));
            drain(*cache_);
        }
        std::vector<std::string> survivors;
        for (const FCCacheRow& row : rowsIn(folder_))
            survivors.push_back(row.key.substr(row.key.rfind('/') + 1));
        EXPECT_EQ(survivors, c.survivors) << c.name;
        EXPECT_EQ(disagreement(folder_, index().currentDiskUsage()), "") << c.name;
    }
}

TEST_F(FCDataDiskCacheTest, StoringAgainDeletesTheOldFile)
{
    const fnd::URL picture = url("https://cdn.example/p/1.jpg");
    cache_->setData(bytes(100, 1), picture);
    drain(*cache_);
    const std::vector<std::string> before = entryFiles(folder_);
    cache_->setData(bytes(250, 2), picture);
    drain(*cache_);
    const std::vector<FCCacheRow> rows = rowsIn(folder_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(entryFiles(folder_), std::vector<std::string>{rows[0].uuid});
    EXPECT_NE(before, entryFiles(folder_));
    EXPECT_EQ(index().currentDiskUsage(), 250u);
    EXPECT_EQ(disagreement(folder_, index().currentDiskUsage()), "");
    reopen();
    EXPECT_EQ(*cache_->dataForURL(picture), bytes(250, 2));
}

TEST_F(FCDataDiskCacheTest, ASessionTakesItsEntriesAndEveryEntryWithoutAToken)
{
    const std::vector<std::string> keys = {
        "https://cdn.example/p/1.jpg",
        "https://graph.example/me?access_token=T1",
        "FCRequestCache://picker/https://graph.example/albums?access_token=T1&limit=5",
        "https://graph.example/me?access_token=T2",
    };
    struct Case {
        const char* name;
        std::optional<std::string> token;  // none: no session
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"no session: nothing", std::nullopt, keys},
        {"no token: the entries without one", std::string(), {keys[1], keys[2], keys[3]}},
        {"token T1: those too", std::string("T1"), {keys[3]}},
    };
    for (const Case& c : cases) {
        close(cache_);
        (void)fnd::FileManager::removeItem(folder_);
        cache_ = FCDataDiskCache::create(folder_);
        for (const std::string& key : keys)
            cache_->setData(bytes(10), url(key));
        drain(*cache_);
        const TokenHolder session(c.token.value_or(""));
        cache_->removeDataForSession(c.token ? &session : nullptr);
        drain(*cache_);
        std::vector<std::string> kept;
        for (const std::string& key : keys)
            if (cache_->dataForURL(url(key)))
                kept.push_back(key);
        EXPECT_EQ(kept, c.kept) << c.name;
        EXPECT_EQ(rowsIn(folder_).size(), c.kept.size()) << c.name;
        EXPECT_EQ(disagreement(folder_, index().currentDiskUsage()), "") << c.name;
    }
}

TEST_F(FCDataDiskCacheTest, NoFragmentRemovesNothingAndAURLRemovalDropsBytesRowAndFile)
{
    const fnd::URL picture = url("https://cdn.example/p/1.jpg");
    cache_->setData(bytes(10), picture);
    drain(*cache_);
    EXPECT_TRUE(index().removeEntries(std::nullopt, true).empty());
    EXPECT_TRUE(index().removeEntries(std::nullopt, false).empty());
    drain(*cache_);
    EXPECT_EQ(rowsIn(folder_).size(), 1u);

    cache_->removeDataForUrl(picture);
    drain(*cache_);
    EXPECT_FALSE(cache_->dataForURL(picture));
    EXPECT_TRUE(rowsIn(folder_).empty());
    EXPECT_TRUE(entryFiles(folder_).empty());
    EXPECT_EQ(index().currentDiskUsage(), 0u);
}

// An entry's newer access time is written back when it leaves the entry
// cache; by then its row may be gone or name another file.
TEST_F(FCDataDiskCacheTest, AWriteBackAfterATrimRecreatesNoRow)
{
    FixedClock clock;
    index().setEntryCacheCountLimit(1);
    const fnd::URL old = url("https://cdn.example/old");
    cache_->setData(bytes(1000), old);
    clock.set(1500);
    cache_->setData(bytes(2000000), url("https://cdn.example/middle"));
    drain(*cache_);
    clock.set(2000);
    ASSERT_TRUE(cache_->dataForURL(old));  // its entry is back in memory, dirty
    clock.set(3000);
    // Takes the usage one byte over the capacity: the trim removes the old
    // and the middle entries, and the old dirty entry leaves the entry cache
    // afterwards, with room left for a row it must not bring back.
    cache_->setData(bytes(10485761 - 2001000), url("https://cdn.example/new"));
    drain(*cache_);
    drain(*cache_);
    const std::vector<FCCacheRow> rows = rowsIn(folder_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key, "https://cdn.example/new");
    EXPECT_EQ(disagreement(folder_, index().currentDiskUsage()), "");
}

TEST_F(FCDataDiskCacheTest, AWriteBackUpdatesOnlyTheAccessTimeOfItsOwnFile)
{
    FixedClock clock;
    index().setEntryCacheCountLimit(1);
    const fnd::URL first = url("https://cdn.example/1"), second = url("https://cdn.example/2");
    cache_->setData(bytes(10), first);
    cache_->setData(bytes(20), second);
    drain(*cache_);
    clock.set(5000);
    ASSERT_TRUE(cache_->dataForURL(first));   // reads the row, dirties the entry
    ASSERT_TRUE(cache_->dataForURL(second));  // pushes the first out: written back
    drain(*cache_);
    const std::vector<FCCacheRow> rows = rowsIn(folder_);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].accessTime, 5000);
    EXPECT_EQ(rows[1].accessTime, 1000);
    EXPECT_EQ(disagreement(folder_, index().currentDiskUsage()), "");
}

TEST_F(FCDataDiskCacheTest, ThreeStoresOfHalfAMebibyteLeaveTwoInMemoryAndAllOnDisk)
{
    std::vector<fnd::URL> urls;
    for (int i = 0; i < 3; ++i) {
        urls.push_back(url("https://cdn.example/big/" + std::to_string(i)));
        cache_->setData(bytes(524288, uint8_t(i)), urls.back());
    }
    drain(*cache_);
    EXPECT_EQ(rowsIn(folder_).size(), 3u);
    EXPECT_EQ(entryFiles(folder_).size(), 3u);
    // Without the files only memory answers.
    for (const std::string& name : entryFiles(folder_))
        ASSERT_TRUE(fnd::FileManager::removeItem(fnd::Paths::appendingPathComponent(folder_, name)));
    int inMemory = 0;
    for (const fnd::URL& stored : urls)
        inMemory += cache_->dataForURL(stored) ? 1 : 0;
    EXPECT_EQ(inMemory, 2);
}

TEST_F(FCDataDiskCacheTest, TheFolderDatabaseAndFilesAreTheOwnersAlone)
{
    close(cache_);
    const mode_t previous = umask(0);
    cache_ = FCDataDiskCache::create(folder_);
    cache_->setData(bytes(10), url("https://graph.example/me?access_token=secret"));
    drain(*cache_);
    umask(previous);
    auto modeOf = [](const std::string& path) {
        const auto attributes = fnd::FileManager::attributesOfItem(path);
        return attributes ? attributes->posixPermissions & 0777 : 0xffff;
    };
    EXPECT_EQ(modeOf(folder_), 0700u);
    EXPECT_EQ(modeOf(fnd::Paths::appendingPathComponent(folder_, "cache.db")), 0600u);
    ASSERT_EQ(entryFiles(folder_).size(), 1u);
    EXPECT_EQ(modeOf(fnd::Paths::appendingPathComponent(folder_, entryFiles(folder_)[0])), 0600u);
}

TEST_F(FCDataDiskCacheTest, ADatabaseOfGarbageIsResetAndTheCacheWorks)
{
    cache_->setData(bytes(10), url("https://cdn.example/old"));
    close(cache_);
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder_, "cache.db"),
                                                      std::string(4096, 'x')));
    testing_support::LogCapture log;
    cache_ = FCDataDiskCache::create(folder_);
    ASSERT_TRUE(cache_->cacheIndex()) << log.text();
    EXPECT_TRUE(log.contains("FCCacheIndex: Expecting result 0, actual 26")) << log.text();
    EXPECT_TRUE(entryFiles(folder_).empty());  // what the lost table named
    cache_->setData(bytes(20), url("https://cdn.example/new"));
    reopen();
    EXPECT_EQ(cache_->dataForURL(url("https://cdn.example/new"))->size(), 20u);
    EXPECT_EQ(disagreement(folder_, index().currentDiskUsage()), "");
}

TEST_F(FCDataDiskCacheTest, ADatabaseThatFailsLaterIsGivenUpForTheLaunch)
{
    const fnd::URL first = url("https://cdn.example/1"), second = url("https://cdn.example/2");
    cache_->setData(bytes(10), first);
    drain(*cache_);
    // Damaged in place, under the open connection.
    const std::string database = fnd::Paths::appendingPathComponent(folder_, "cache.db");
    const fnd::Data garbage(8192, 'x');
    ASSERT_TRUE(fnd::FileManager::writeFile(database, garbage));
    testing_support::LogCapture log;
    cache_->setData(bytes(20), second);
    drain(*cache_);
    EXPECT_TRUE(log.contains("FCCacheIndex: Expecting result ")) << log.text();
    cache_->setData(bytes(30), url("https://cdn.example/3"));
    cache_->removeDataForUrl(first);
    EXPECT_EQ(*cache_->dataForURL(second), bytes(20));  // memory still serves
    drain(*cache_);
    reopen();
    ASSERT_TRUE(cache_->cacheIndex());
    cache_->setData(bytes(40), first);
    drain(*cache_);
    EXPECT_EQ(disagreement(folder_, index().currentDiskUsage()), "");
}

TEST_F(FCDataDiskCacheTest, AnUnusableFolderLeavesAMemoryCache)
{
    close(cache_);
    ASSERT_TRUE(fnd::FileManager::removeItem(folder_));
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(folder_, std::string("not a folder")));
    testing_support::LogCapture log;
    cache_ = FCDataDiskCache::create(folder_);
    EXPECT_FALSE(cache_->cacheIndex());
    EXPECT_TRUE(log.contains("FCDiskCache error: ")) << log.text();
    EXPECT_TRUE(log.contains("FCCacheIndex: Expecting result 0, actual ")) << log.text();
    const fnd::URL picture = url("https://cdn.example/p/1.jpg");
    cache_->setData(bytes(10), picture);
    EXPECT_EQ(*cache_->dataForURL(picture), bytes(10));
    cache_->removeDataForUrl(picture);
    EXPECT_FALSE(cache_->dataForURL(picture));
    // Closing the session still takes its replies, and those without a token.
    const fnd::URL mine = url("https://graph.example/me?access_token=T");
    cache_->setData(bytes(20), mine);
    cache_->setData(bytes(30), picture);
    const TokenHolder session("T");
    cache_->removeDataForSession(&session);
    EXPECT_FALSE(cache_->dataForURL(mine));
    EXPECT_FALSE(cache_->dataForURL(picture));
}

}  // namespace
