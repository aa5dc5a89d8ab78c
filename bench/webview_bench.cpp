// bench-deps: webview uikit
// A web page's frame on the way to the view: WebKit's 1024 x 768 frame
// (B, G, R, A words, premultiplied) copied into the view's layer, against one
// memcpy of the same bytes, the floor of any copy. Counts the allocations a
// frame makes once the two buffers exist (the goal is none).
#include "webview/LayerFrameSink.h"

#include "uikit/View.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::atomic<size_t> g_allocations{0};

constexpr int kWidth = 1024, kHeight = 768;

std::vector<uint8_t> webKitFrame()
{
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i * 31 + (i >> 12));
    return frame;
}

void BM_MemcpyOfTheFrame(benchmark::State& state)
{
    const auto frame = webKitFrame();
    std::vector<uint8_t> copy(frame.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_MemcpyOfTheFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameIntoTheLayer(benchmark::State& state)
{
    const auto frame = webKitFrame();
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, kHeight));
    ui::LayerFrameSink sink(view->layer());
    sink.present(frame.data(), kWidth, kHeight, size_t(kWidth) * 4);  // the two buffers come with the first frames
    sink.present(frame.data(), kWidth, kHeight, size_t(kWidth) * 4);
    const size_t before = g_allocations.load();
    for (auto _ : state) {
        sink.present(frame.data(), kWidth, kHeight, size_t(kWidth) * 4);
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_frame"] =
        double(g_allocations.load() - before) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_FrameIntoTheLayer)->Unit(benchmark::kMicrosecond);

}  // namespace

// The replacements below pair malloc with free on purpose; GCC cannot see
// that every new in the program is this one.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
