#include "DiskCacheTestSupport.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <signal.h>

// A process that works the reply cache is killed at every moment that
// matters; the next open must find a table that tells the truth.

namespace {

using namespace disk_cache_test;
using CrashPoint = FCCacheIndex::CrashPoint;

constexpr const char* kFolderSetting = "KESTROVA_DISK_CACHE_CHILD_FOLDER";
constexpr const char* kKillAtSetting = "KESTROVA_DISK_CACHE_CHILD_KILL_AT";
constexpr const char* kSeedSetting = "KESTROVA_DISK_CACHE_CHILD_SEED";
constexpr const char* kProgressSetting = "KESTROVA_DISK_CACHE_CHILD_PROGRESS";

// Where a child kills itself: at a named point of the index, inside the
// write of an entry file, or nowhere (the parent kills it).
const std::map<std::string, std::function<void()>>& killPoints()
{
    static const std::map<std::string, std::function<void()>> points = [] {
        auto at = [](CrashPoint chosen) {
            return [chosen] {
                FCCacheIndex::setCrashPointHookForTesting([chosen](CrashPoint point) {
                    if (point == chosen)
                        raise(SIGKILL);
                });
            };
        };
        std::map<std::string, std::function<void()>> all;
        all["file-in-place"] = at(CrashPoint::FileInPlaceRowNotWritten);
        all["overwrite-committed"] = at(CrashPoint::OverwriteCommittedOldFileNotDeleted);
        all["trim-committed"] = at(CrashPoint::TrimCommittedFilesNotDeleted);
        all["inside-a-file-write"] = [] {
            // A named temporary shows what a kill leaves where the file
            // system has no unnamed ones.
            fnd::FileManager::setUnnamedTemporaryFilesEnabledForTesting(false);
            fnd::FileManager::setAtomicWriteHookForTesting(
                [](fnd::FileManager::AtomicWriteStage stage, const std::string&) {
                    if (stage == fnd::FileManager::AtomicWriteStage::Commit)
                        raise(SIGKILL);
                    return 0;
                });
        };
        all["outside"] = [] {};
        return all;
    }();
    return points;
}

// The child: stores, overwrites, reads and removes without pause over a
// small capacity (so that trims come often), reporting each operation done
// with one byte in the progress file.
TEST(FCDiskCacheCrashChild, WorksTheCacheUntilKilled)
{
    const char* folder = std::getenv(kFolderSetting);
    if (!folder)
        GTEST_SKIP() << "runs only as the child of FCDiskCacheCrash";
    killPoints().at(std::getenv(kKillAtSetting))();
    std::mt19937 random(unsigned(std::atoi(std::getenv(kSeedSetting))));
    std::ofstream progress(std::getenv(kProgressSetting), std::ios::app);
    auto cache = FCDataDiskCache::create(folder);
    ASSERT_TRUE(cache->cacheIndex());
    cache->cacheIndex()->setDiskCapacity(200000);
    cache->cacheIndex()->setEntryCacheCountLimit(3);
    FixedClock clock;
    for (int operation = 0; operation < 2000; ++operation) {
        clock.set(1000 + operation);
        const fnd::URL key = url("https://cdn.example/" + std::to_string(random() % 12));
        switch (random() % 4) {
        case 0: cache->removeDataForUrl(key); break;
        case 1: cache->dataForURL(key); break;
        default: cache->setData(bytes(1 + random() % 40000, uint8_t(operation)), key);
        }
        drain(*cache);
        progress << '.' << std::flush;
    }
    ADD_FAILURE() << "not killed";
}

std::string setting(std::string name, const std::string& value)
{
    name.append(1, '=').append(value);
    return name;
}

struct CrashOutcome {
    int status = -1;
    std::string disagreement;
};

// Runs a child over the folder until it dies (or, with `killAfter`, until it
// has done that many operations and the parent kills it), then opens the
// cache again as the next launch would.
CrashOutcome crashAndReopen(const std::string& folder, const std::string& killAt, unsigned seed,
                            std::optional<size_t> killAfter)
{
    const std::string progress = testing_support::makeTempFolder("progress") + "/done";
    const std::string log = progress + ".log";
    testing_support::ChildProcess child({"/proc/self/exe", "--gtest_filter=FCDiskCacheCrashChild.*"},
                                        {setting(kFolderSetting, folder), setting(kKillAtSetting, killAt),
                                         setting(kSeedSetting, std::to_string(seed)),
                                         setting(kProgressSetting, progress)},
                                        log);
    CrashOutcome outcome;
    if (!child.started())
        return outcome;
    if (killAfter) {
        testing_support::waitUntil([&] { return testing_support::readFileText(progress).size() >= *killAfter; }, 60);
        if (child.running())
            kill(child.pid(), SIGKILL);
    }
    outcome.status = child.waitExit(60).value_or(-1);
    auto cache = FCDataDiskCache::create(folder);
    if (!cache->cacheIndex()) {
        outcome.disagreement = "the index did not open: " + testing_support::readFileText(log);
        return outcome;
    }
    outcome.disagreement = disagreement(folder, cache->cacheIndex()->currentDiskUsage());
    close(cache);
    return outcome;
}

TEST(FCDiskCacheCrash, AKillAtEachNamedPointLeavesATruthfulIndex)
{
    for (const auto& [point, install] : killPoints()) {
        if (point == "outside")
            continue;
        const std::string folder = testing_support::makeTempFolder("crash");
        const CrashOutcome outcome = crashAndReopen(folder, point, 1, std::nullopt);
        EXPECT_EQ(outcome.status, 128 + SIGKILL) << point;
        EXPECT_EQ(outcome.disagreement, "") << point;
    }
}

TEST(FCDiskCacheCrash, AKillAnywhereInTheWorkLeavesATruthfulIndex)
{
    const std::string folder = testing_support::makeTempFolder("crash");
    for (unsigned seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
        std::mt19937 random(seed);
        const size_t operations = 3 + random() % 40;
        const CrashOutcome outcome = crashAndReopen(folder, "outside", seed, operations);
        EXPECT_EQ(outcome.status, 128 + SIGKILL) << "seed " << seed << ", killed after " << operations;
        EXPECT_EQ(outcome.disagreement, "") << "seed " << seed << ", killed after " << operations;
    }
}

}  // namespace
