#include "DiskCacheTestSupport.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace disk_cache_test;

constexpr const char* kRefusal = "_entryForKey refused on the database queue";

TEST(FCDiskCacheThreadsTest, ClientCallsWhileBothQueuesAreBusyStayConsistent)
{
    const std::string folder = testing_support::makeTempFolder("threads");
    testing_support::LogCapture log;
    auto cache = FCDataDiskCache::create(folder);
    ASSERT_TRUE(cache->cacheIndex());
    cache->cacheIndex()->setDiskCapacity(300000);
    cache->cacheIndex()->setEntryCacheCountLimit(4);
    cache->setCacheSizeMemory(100000);
    std::mt19937 random(5);
    // No waiting between calls: the queues fill up behind them.
    for (int operation = 0; operation < 200; ++operation) {
        const fnd::URL key =
            url("https://cdn.example/" + std::to_string(random() % 20) + (operation % 3 ? "" : "?access_token=T"));
        switch (random() % 5) {
        case 0: cache->removeDataForUrl(key); break;
        case 1:
        case 2: cache->dataForURL(key); break;
        default: cache->setData(bytes(1 + random() % 30000, uint8_t(operation)), key);
        }
        if (operation % 70 == 69) {
            const TokenHolder session("T");
            cache->removeDataForSession(&session);
        }
    }
    drain(*cache);
    drain(*cache);
    EXPECT_EQ(log.count(kRefusal), 0u) << log.text();
    EXPECT_FALSE(log.contains("FCCacheIndex: Expecting")) << log.text();
    EXPECT_EQ(disagreement(folder, cache->cacheIndex()->currentDiskUsage()), "");
    close(cache);
}

// A file delegate that, wrongly, asks the index from inside its write, which
// runs on the database queue: the lookup would wait for itself.
class LookingUpDelegate : public FCCacheIndexFileDelegate {
public:
    bool cacheIndex(FCCacheIndex& index, const std::string&, const fnd::Data&) override
    {
        answered = index.fileNameForKey("https://cdn.example/other?access_token=SECRET-TOKEN").has_value();
        asked = true;
        return false;
    }
    void cacheIndex(FCCacheIndex&, const std::string&) override {}
    bool asked = false, answered = false;
};

TEST(FCDiskCacheThreadsTest, ALookupOnTheDatabaseQueueIsRefused)
{
    testing_support::LogCapture log;
    auto index = FCCacheIndex::create(testing_support::makeTempFolder("refusal"));
    ASSERT_TRUE(index);
    auto delegate = std::make_shared<LookingUpDelegate>();
    index->setDelegate(delegate);
    index->storeFileForKey("https://cdn.example/one", std::make_shared<const fnd::Data>(bytes(10)));
    index->databaseQueue()->sync([] {});
    EXPECT_TRUE(delegate->asked);
    EXPECT_FALSE(delegate->answered);
    EXPECT_EQ(log.count(kRefusal), 1u) << log.text();
    EXPECT_FALSE(log.contains("SECRET-TOKEN")) << log.text();
}

}  // namespace
