// bench-deps: webview uikit
// A web page's frame on the way to the view: WebKit's 1024 x 768 frame
// (B, G, R, A words, premultiplied) copied into the view's layer, against one
// memcpy of the same bytes, the floor of any copy. Counts the allocations a
// frame makes once the two buffers exist (the goal is none).
#include "AllocationCount.h"

#include "webview/LayerFrameSink.h"

#include "uikit/View.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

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
    const size_t before = benchAllocationCount.load();
    for (auto _ : state) {
        sink.present(frame.data(), kWidth, kHeight, size_t(kWidth) * 4);
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_frame"] =
        double(benchAllocationCount.load() - before) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_FrameIntoTheLayer)->Unit(benchmark::kMicrosecond);

}  // namespace
