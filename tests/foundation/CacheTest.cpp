#include "foundation/Cache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using StringCache = fnd::Cache<std::string, int>;

struct Departures {
    std::vector<std::pair<std::string, int>> seen;
    void watch(StringCache& cache)
    {
        cache.setEvictionCallback([this](const std::string& key, const int& value) { seen.emplace_back(key, value); });
    }
};

TEST(CacheTest, EvictsTheLeastRecentlyUsedEntryFirstUnderEitherLimit)
{
    struct Case {
        const char* name;
        size_t costLimit, countLimit;
        std::vector<std::pair<std::string, size_t>> stores;  // key, cost, in order
        std::vector<std::string> reads;                      // read after all stores but the last
        std::vector<std::string> evicted;
    };
    const Case cases[] = {
        {"count: oldest goes", 0, 2, {{"a", 0}, {"b", 0}, {"c", 0}}, {}, {"a"}},
        {"count: a read keeps it", 0, 2, {{"a", 0}, {"b", 0}, {"c", 0}}, {"a"}, {"b"}},
        {"cost: as many as needed", 10, 0, {{"a", 4}, {"b", 4}, {"c", 9}}, {}, {"a", "b"}},
        {"cost: exactly the limit stays", 10, 0, {{"a", 5}, {"b", 5}}, {}, {}},
        {"cost: read order counts", 10, 0, {{"a", 4}, {"b", 4}, {"c", 4}}, {"a"}, {"b"}},
        {"both: the tighter one", 100, 1, {{"a", 1}, {"b", 1}}, {}, {"a"}},
    };
    for (const Case& c : cases) {
        StringCache cache;
        cache.setTotalCostLimit(c.costLimit);
        cache.setCountLimit(c.countLimit);
        Departures departures;
        departures.watch(cache);
        for (size_t i = 0; i < c.stores.size(); ++i) {
            if (i + 1 == c.stores.size()) {
                for (const std::string& key : c.reads)
                    EXPECT_TRUE(cache.objectForKey(key)) << c.name;
            }
            cache.setObject(c.stores[i].first, int(i), c.stores[i].second);
        }
        std::vector<std::string> evicted;
        for (const auto& [key, value] : departures.seen) {
            evicted.push_back(key);
            EXPECT_FALSE(cache.objectForKey(key)) << c.name << ": " << key;
        }
        EXPECT_EQ(evicted, c.evicted) << c.name;
    }
}

TEST(CacheTest, TellsOfRemovalsButNotOfAReplacement)
{
    StringCache cache;
    Departures departures;
    departures.watch(cache);
    cache.setObject("a", 1, 3);
    cache.setObject("a", 2, 5);
    EXPECT_TRUE(departures.seen.empty());
    EXPECT_EQ(cache.objectForKey("a"), 2);
    EXPECT_EQ(cache.totalCost(), 5u);

    cache.removeObjectForKey("a");
    cache.removeObjectForKey("missing");
    cache.setObject("b", 3);
    cache.removeAllObjects();
    const std::vector<std::pair<std::string, int>> expected{{"a", 2}, {"b", 3}};
    EXPECT_EQ(departures.seen, expected);
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.totalCost(), 0u);
}

TEST(CacheTest, LoweringALimitEvictsAtOnce)
{
    StringCache cache;
    Departures departures;
    departures.watch(cache);
    cache.setObject("a", 1, 6);
    cache.setObject("b", 2, 6);
    cache.setTotalCostLimit(7);
    ASSERT_EQ(departures.seen.size(), 1u);
    EXPECT_EQ(departures.seen[0].first, "a");
}

TEST(CacheTest, ACallbackThatUsesTheCacheDoesNotDeadlock)
{
    StringCache cache;
    cache.setCountLimit(1);
    std::vector<bool> stillThere;
    cache.setEvictionCallback([&](const std::string& key, const int&) {
        stillThere.push_back(cache.objectForKey(key).has_value());
        if (key == "a")
            cache.setObject("after-a", 0);  // evicts "b" in turn
    });
    cache.setObject("a", 1);
    cache.setObject("b", 2);
    EXPECT_EQ(stillThere, (std::vector<bool>{false, false}));
    EXPECT_EQ(cache.objectForKey("after-a"), 0);
}

TEST(CacheTest, StoresAndReadsFromManyThreadsKeepTheLimits)
{
    StringCache cache;
    cache.setCountLimit(16);
    cache.setTotalCostLimit(100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::string key = std::to_string((i * 7 + t) % 40);
                cache.setObject(key, i, size_t(i % 9));
                cache.objectForKey(std::to_string(i % 40));
                if (i % 13 == 0)
                    cache.removeObjectForKey(key);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(cache.count(), 16u);
    EXPECT_LE(cache.totalCost(), 100u);
}

}  // namespace
