// bench-deps: facebook
//
// The Facebook reply cache: a read served from memory (against a plain lookup
// in the memory cache it is built on), the first read after a restart (the
// row from SQLite, then a 50 KiB file), and what a store costs the caller's
// thread for 50 KiB and 1 MiB (the file and the row are written on the
// cache's queues, drained outside the timing).

#include "facebook/FCDataDiskCache.h"

#include "foundation/Cache.h"
#include "foundation/FileManager.h"
#include "foundation/URL.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const fnd::URL kPicture = *fnd::URL::parse("https://cdn.example/photos/1.jpg");

std::string freshFolder()
{
    char name[] = "/tmp/facebook_bench.XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made ? made : "/tmp") + "/DataDiskCache";
}

void drain(FCDataDiskCache& cache)
{
    if (cache.cacheIndex())
        cache.cacheIndex()->databaseQueue()->sync([] {});
    cache.fileQueue()->sync([] {});
}

void closeCache(std::shared_ptr<FCDataDiskCache>& cache)
{
    drain(*cache);
    auto databaseQueue = cache->cacheIndex()->databaseQueue();
    cache.reset();
    databaseQueue->sync([] {});
}

void BM_MemoryCacheLookup(benchmark::State& state)
{
    fnd::Cache<std::string, std::shared_ptr<const fnd::Data>> cache;
    cache.setObject(kPicture.absoluteString(), std::make_shared<const fnd::Data>(51200, 1), 51200);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.objectForKey(kPicture.absoluteString()));
}
BENCHMARK(BM_MemoryCacheLookup);

void BM_DataForURLFromMemory(benchmark::State& state)
{
    const std::string folder = freshFolder();
    auto cache = FCDataDiskCache::create(folder);
    cache->setData(fnd::Data(51200, 1), kPicture);
    drain(*cache);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache->dataForURL(kPicture));
    closeCache(cache);
    (void)fnd::FileManager::removeItem(folder);
}
BENCHMARK(BM_DataForURLFromMemory);

void BM_DataForURLAfterRestart(benchmark::State& state)
{
    const std::string folder = freshFolder();
    auto cache = FCDataDiskCache::create(folder);
    cache->setData(fnd::Data(51200, 1), kPicture);
    for (auto _ : state) {
        state.PauseTiming();
        closeCache(cache);
        cache = FCDataDiskCache::create(folder);
        state.ResumeTiming();
        benchmark::DoNotOptimize(cache->dataForURL(kPicture));
    }
    closeCache(cache);
    (void)fnd::FileManager::removeItem(folder);
}
BENCHMARK(BM_DataForURLAfterRestart)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SetData(benchmark::State& state)
{
    const std::string folder = freshFolder();
    auto cache = FCDataDiskCache::create(folder);
    const auto size = size_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fnd::Data bytes(size, 1);
        state.ResumeTiming();
        cache->setData(std::move(bytes), kPicture);
        state.PauseTiming();
        drain(*cache);
        state.ResumeTiming();
    }
    closeCache(cache);
    (void)fnd::FileManager::removeItem(folder);
}
BENCHMARK(BM_SetData)->Arg(51200)->Arg(1048576)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
