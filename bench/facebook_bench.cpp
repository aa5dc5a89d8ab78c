// bench-deps: facebook facebook_picker webclient
//
// The Facebook client.
//
// Its JSON codec on a 1 MiB friend-list reply, parsing
// and writing, beside the web clients' one-call parser and writer on the
// same text: the goal is to stay within 1.5 times of them.
//
// Its reply cache: a read served from memory (against a plain lookup
// in the memory cache it is built on), the first read after a restart (the
// row from SQLite, then a 50 KiB file), and what a store costs the caller's
// thread for 50 KiB and 1 MiB (the file and the row are written on the
// cache's queues, drained outside the timing).
//
// The picker's photo grid: one scroll step (the offset moved by a line, then
// the layout) over 100 and over 100 000 cells, which should cost the same,
// since the work follows the tiles on screen.

#include "facebook/cache/FCDataDiskCache.h"
#include "facebook/json/FCQJJsonParser.h"
#include "facebook/json/FCQJJsonWriter.h"
#include "facebook/picker/VTGridView.h"
#include "foundation/Cache.h"
#include "foundation/FileManager.h"
#include "foundation/URL.h"
#include "webclient/QJJsonParser.h"
#include "webclient/QJJsonWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr size_t kReplySize = size_t{1} << 20;

// A Graph friend list: "data" of users with ids, names (some non-ASCII,
// some escaped), nested picture objects and URLs, and a paging object.
const std::string& friendListReply()
{
    static const std::string text = [] {
        std::string s = "{\"data\":[";
        for (int i = 0; s.size() < kReplySize; ++i) {
            if (i > 0)
                s += ',';
            const std::string id = std::to_string(100000000000000 + i * 7919);
            s += "{\"id\":\"" + id + "\",\"name\":\"Friend " + std::to_string(i) +
                (i % 3 ? " Bront\xC3\xAB" : " O\\u2019Neil") +
                "\",\"picture\":{\"data\":{\"is_silhouette\":" + (i % 5 ? "false" : "true") +
                ",\"url\":\"https:\\/\\/scontent.example.net\\/v\\/t1.0-1\\/p50x50\\/" + id +
                "_n.jpg?oh=3f1c&oe=5E2A\",\"width\":50,\"height\":50}},\"mutual\":" + std::to_string(i % 97) +
                ",\"score\":" + std::to_string(i % 10) + ".5}";
        }
        return s + "],\"paging\":{\"cursors\":{\"before\":\"QVFIUj\",\"after\":\"QVFIUk\"},\"next\":null}}";
    }();
    return text;
}

void BM_FacebookJSONParse_1MiB(benchmark::State& state)
{
    const std::string& text = friendListReply();
    for (auto _ : state) {
        FCQJJsonParser parser;
        auto value = parser.objectWithString(text);
        if (!value)
            state.SkipWithError("the reply did not parse");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FacebookJSONParse_1MiB);

void BM_WebClientJSONParse_1MiB(benchmark::State& state)
{
    const std::string& text = friendListReply();
    for (auto _ : state) {
        QJJsonParser parser;
        auto value = parser.objectWithString(text);
        if (!value)
            state.SkipWithError(parser.error().c_str());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WebClientJSONParse_1MiB);

const fnd::Value& friendListValue()
{
    static const fnd::Value value = *FCQJJsonParser().objectWithString(friendListReply());
    return value;
}

void BM_FacebookJSONWrite_1MiB(benchmark::State& state)
{
    for (auto _ : state) {
        FCQJJsonWriter writer;
        benchmark::DoNotOptimize(writer.stringWithObject(friendListValue()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * friendListReply().size()));
}
BENCHMARK(BM_FacebookJSONWrite_1MiB);

void BM_WebClientJSONWrite_1MiB(benchmark::State& state)
{
    for (auto _ : state) {
        QJJsonWriter writer;
        benchmark::DoNotOptimize(writer.stringWithObject(friendListValue()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * friendListReply().size()));
}
BENCHMARK(BM_WebClientJSONWrite_1MiB);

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
