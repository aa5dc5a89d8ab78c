// bench-deps: facebook facebook_picker
//
// The Facebook reply cache: a read served from memory (against a plain lookup
// in the memory cache it is built on), the first read after a restart (the
// row from SQLite, then a 50 KiB file), and what a store costs the caller's
// thread for 50 KiB and 1 MiB (the file and the row are written on the
// cache's queues, drained outside the timing).
//
// The picker's photo grid: one scroll step (the offset moved by a line, then
// the layout) over 100 and over 100 000 cells, which should cost the same,
// since the work follows the tiles on screen.

#include "facebook/FCDataDiskCache.h"
#include "facebook/picker/VTGridView.h"

#include "foundation/Cache.h"
#include "foundation/FileManager.h"
#include "foundation/URL.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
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

// Square tiles of the photo grid's size on a 1024-point-wide screen, taken
// back from the waiting ones as the photo grid does.
class BenchGridSource : public VTGridViewDataSource {
public:
    explicit BenchGridSource(int count) : count_(count) {}

    void gridView(VTGridView& /*gridView*/, int& orientation, int& numberOfCells, ui::Size& cellSize,
                  ui::ViewRef& /*headerView*/) override
    {
        orientation = 0;
        numberOfCells = count_;
        cellSize = ui::Size{230.4f, 230.4f};
    }

    VTGridViewCellRef gridView(VTGridView& gridView, unsigned /*index*/) override
    {
        ++tilesAsked;
        if (auto cell = gridView.dequeueReusableCellWithIdentifier("Cell"))
            return cell;
        return std::make_shared<VTGridViewCell>(ui::Rect(), "Cell");
    }

    int64_t tilesAsked = 0;

private:
    int count_;
};

void BM_GridScrollStep(benchmark::State& state)
{
    auto source = std::make_shared<BenchGridSource>(int(state.range(0)));
    auto grid = std::make_shared<VTGridView>(ui::Rect(0, 0, 1024, 768));
    grid->setDataSource(source);
    grid->reloadData();
    // Back and forth by one line about the middle of the content: each step
    // retires one line of tiles and fills one from the waiting ones.
    const ui::Float line = grid->cellSize().height + grid->cellInterval();
    const ui::Float middle = std::floor(grid->numberOfRows() / 2.0f) * line + 10;
    bool down = true;
    for (auto _ : state) {
        grid->setContentOffset(ui::Point{0, down ? middle + line : middle});
        grid->layoutSubviews();
        down = !down;
    }
    state.counters["tiles_per_step"] =
        benchmark::Counter(double(source->tilesAsked), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GridScrollStep)->Arg(100)->Arg(100000);

}  // namespace
