// bench-deps: postprocess graphics foundation
//
// The effect toolbar's software mask blend, one thread: a full-size apply
// (2592 x 1936 with a full-size mask) and a preview (640 x 480 with the mask
// scaled to it). Goals: full size within 50 ms, preview within 3 ms.

#include "ImageEditorViewController/FilterPreviewMaskBlend.h"

#include "foundation/MemoryTuning.h"
#include "graphics/Bitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// An opaque picture with some structure; `salt` makes the two sides differ.
gfx::ImageRef picture(int w, int h, int salt)
{
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x * 3 + salt);
            p[1] = uint8_t(y * 5 + salt * 7);
            p[2] = uint8_t((x ^ y) + salt);
            p[3] = 255;
        }
    return gfx::Image::make(*gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, std::move(px)));
}

// A painted mask: a soft-edged disc, white inside.
gfx::ImageRef mask(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = float(x - w / 2) / float(w), dy = float(y - h / 2) / float(h);
            const float d = (dx * dx + dy * dy) * 8;
            const uint8_t v = d < 0.5f ? 255 : (d > 1 ? 0 : uint8_t(255 * (1 - d) * 2));
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return gfx::Image::make(*gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, std::move(px)));
}

void blend(benchmark::State& state, int w, int h)
{
    const gfx::ImageRef a = picture(w, h, 1), b = picture(w, h, 90), m = mask(w, h);
    for (auto _ : state)
        benchmark::DoNotOptimize(imageFromSoftwareRenderResult(a, b, m, state.range(0) != 0));
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

void BM_MaskBlendFullSize(benchmark::State& state) { blend(state, 2592, 1936); }
void BM_MaskBlendPreview(benchmark::State& state) { blend(state, 640, 480); }

BENCHMARK(BM_MaskBlendFullSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskBlendPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // As the editor does: the blend's picture-sized buffers are reused rather
    // than faulted in afresh.
    fnd::keepPictureSizedBlocksForReuse();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
