#include "PostProcess/Additional/ResourceCache.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Blob {
    std::string name;
    size_t bytes;
};

size_t blobBytes(const Blob& b) { return b.bytes; }

// A request that makes a blob of `bytes` under `key`, counting the makes in `made`.
std::shared_ptr<const Blob> request(ResourceCache& cache, const std::string& key, size_t bytes, int* made = nullptr)
{
    return cache.obtain<Blob>(
        key,
        [&] {
            if (made)
                ++*made;
            return std::make_shared<const Blob>(Blob{key, bytes});
        },
        blobBytes);
}

}  // namespace

TEST(ResourceCache, ASecondRequestGetsTheSameObjectWithoutMakingIt)
{
    ResourceCache cache(1000);
    int made = 0;
    const auto first = request(cache, "paper 640x480", 10, &made);
    const auto second = request(cache, "paper 640x480", 10, &made);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(cache.makes(), 1u);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.bytesHeld(), 10u);
}

TEST(ResourceCache, KeysAndValueTypesAreKeptApart)
{
    ResourceCache cache(1000);
    const auto small = request(cache, "paper 640x480", 10);
    const auto large = request(cache, "paper 2592x1936", 20);
    EXPECT_NE(small.get(), large.get());
    EXPECT_EQ(large->name, "paper 2592x1936");
    // The same key for another value type is another value.
    const auto number = cache.obtain<int>(
        "paper 640x480", [] { return std::make_shared<const int>(7); }, [](const int&) { return 4; });
    ASSERT_TRUE(number);
    EXPECT_EQ(*number, 7);
    EXPECT_EQ(request(cache, "paper 640x480", 10).get(), small.get());
    EXPECT_EQ(cache.count(), 3u);
}

TEST(ResourceCache, DropsTheLeastRecentlyRequestedBeyondTheBudget)
{
    ResourceCache cache(100);
    int made = 0;
    const auto a = request(cache, "a", 40, &made);
    request(cache, "b", 40, &made);
    request(cache, "a", 40, &made);  // a is now the more recent
    request(cache, "c", 40, &made);  // b goes
    EXPECT_EQ(made, 3);
    EXPECT_EQ(cache.bytesHeld(), 80u);
    EXPECT_EQ(request(cache, "a", 40, &made).get(), a.get());
    EXPECT_EQ(made, 3);
    request(cache, "b", 40, &made);  // made again; c goes (a was asked for since)
    EXPECT_EQ(made, 4);
    EXPECT_EQ(request(cache, "a", 40, &made).get(), a.get());
    EXPECT_EQ(made, 4);

    // Larger than the whole budget: handed out, not kept, nothing dropped for it.
    const auto huge = request(cache, "huge", 101, &made);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->bytes, 101u);
    EXPECT_EQ(cache.bytesHeld(), 80u);
    request(cache, "huge", 101, &made);
    EXPECT_EQ(made, 6);

    // A smaller budget drops down to it; a holder keeps its dropped value.
    cache.setBudget(40);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_LE(cache.bytesHeld(), 40u);
    EXPECT_EQ(a->name, "a");
}

TEST(ResourceCache, FailuresAreNotKept)
{
    ResourceCache cache(1000);
    int attempts = 0;
    auto missing = [&] {
        return cache.obtain<Blob>(
            "missing",
            [&] {
                ++attempts;
                return std::shared_ptr<const Blob>();
            },
            blobBytes);
    };
    EXPECT_FALSE(missing());
    EXPECT_FALSE(missing());
    EXPECT_EQ(attempts, 2);

    // A maker that throws leaves the key free for the next request.
    EXPECT_THROW(cache.obtain<Blob>(
                     "thrown", []() -> std::shared_ptr<const Blob> { throw std::bad_alloc(); }, blobBytes),
                 std::bad_alloc);
    int made = 0;
    EXPECT_TRUE(request(cache, "thrown", 5, &made));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(cache.count(), 1u);
}

TEST(ResourceCache, ClearDropsEverythingButWhatHoldersKeep)
{
    ResourceCache cache(1000);
    int made = 0;
    const auto kept = request(cache, "a", 10, &made);
    cache.clear();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.bytesHeld(), 0u);
    EXPECT_EQ(kept->name, "a");
    EXPECT_NE(request(cache, "a", 10, &made).get(), kept.get());
    EXPECT_EQ(made, 2);
}

TEST(ResourceCache, TheSharedStoreEmptiesOnTheApplicationsMemoryWarning)
{
    ResourceCache& shared = ResourceCache::shared();
    request(shared, "memory warning probe", 10);
    ASSERT_GT(shared.count(), 0u);
    fnd::NotificationCenter::defaultCenter().post(std::string(fnd::kMemoryWarningNotification));
    EXPECT_EQ(shared.count(), 0u);
    EXPECT_EQ(shared.bytesHeld(), 0u);
}

// Threads asking at once for the same and for different keys: each key is
// made once, everyone gets that one object; with a budget that holds only a
// few values the store stays within it while values come and go.
TEST(ResourceCache, ConcurrentRequestsMakeEachKeyOnceAndShareIt)
{
    constexpr int kThreads = 8;
    constexpr int kKeys = 5;
    constexpr int kRounds = 200;
    for (const size_t budget : {size_t(1000), size_t(25)}) {
        SCOPED_TRACE("budget " + std::to_string(budget));
        ResourceCache cache(budget);
        std::atomic<int> makes[kKeys] = {};
        // What each thread got for each key in its first rounds (which cover every key).
        std::vector<std::vector<std::shared_ptr<const Blob>>> seen(kThreads,
                                                                   std::vector<std::shared_ptr<const Blob>>(kKeys));
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int round = 0; round < kRounds; ++round) {
                    const int k = (t + round) % kKeys;
                    const std::string key = "key " + std::to_string(k);
                    auto value = cache.obtain<Blob>(
                        key,
                        [&] {
                            ++makes[k];
                            return std::make_shared<const Blob>(Blob{key, 10});
                        },
                        blobBytes);
                    if (!value || value->name != key)
                        ADD_FAILURE() << "thread " << t << " got a wrong value for " << key;
                    if (round < kKeys)
                        seen[t][k] = std::move(value);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_LE(cache.bytesHeld(), budget);
        if (budget >= kKeys * 10) {
            // Everything fits: one make per key, one object seen by all.
            for (int k = 0; k < kKeys; ++k) {
                EXPECT_EQ(makes[k].load(), 1) << k;
                for (int t = 1; t < kThreads; ++t)
                    EXPECT_EQ(seen[t][k], seen[0][k]) << k;
            }
            EXPECT_EQ(cache.makes(), uint64_t(kKeys));
        }
    }
}
