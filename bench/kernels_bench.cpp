// bench-deps: postprocess
//
// The effects kernels on a full-size working image (2592 x 1936). The box
// blur keeps running sums, so its time should not grow with the radius:
// compare FastBlurArgb/1 with FastBlurArgb/200.

#include "PostProcess/Additional/BrushStrokePainter.h"
#include "PostProcess/Additional/FastBlur.h"
#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/Additional/VariableBlur.h"
#include "PostProcess/BlendKernels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 2592;
constexpr int kHeight = 1936;

const std::vector<uint8_t>& photo()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kWidth) * kHeight * 4);
        std::mt19937 rng(1);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* q = p.data() + (size_t(y) * kWidth + x) * 4;
                q[0] = 255;
                q[1] = uint8_t((x / 7 + y / 5) & 255);
                q[2] = uint8_t(((x * y) >> 9) & 255);
                q[3] = uint8_t(rng() & 255);
            }
        return p;
    }();
    return pixels;
}

void setPixels(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight); }

void FastBlurArgb(benchmark::State& state)
{
    const std::vector<uint8_t>& src = photo();
    std::vector<uint8_t> dst(src.size());
    const int r = int(state.range(0));
    for (auto _ : state) {
        fast_blur_argb(src.data(), dst.data(), kWidth, kHeight, kWidth * 4, kWidth * 4, r, r);
        benchmark::DoNotOptimize(dst.data());
    }
    setPixels(state);
}
BENCHMARK(FastBlurArgb)->Arg(1)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void FastBlurEdges(benchmark::State& state)
{
    const std::vector<uint8_t>& src = photo();
    std::vector<uint8_t> dst(src.size());
    const int r = int(state.range(0));
    for (auto _ : state) {
        fast_blur_ed_argb(src.data(), dst.data(), kWidth, kHeight, kWidth * 4, kWidth * 4, r, r);
        benchmark::DoNotOptimize(dst.data());
    }
    setPixels(state);
}
BENCHMARK(FastBlurEdges)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

// Radial blur as the radial-blur effect runs it: centre in the middle, focus
// a tenth of the width; tilt-shift with the band through the middle.
void RadialBlur(benchmark::State& state)
{
    const std::vector<uint8_t>& src = photo();
    std::vector<uint8_t> dst(src.size());
    const int M = int(state.range(0));
    for (auto _ : state) {
        blur_radial_argb(src.data(), dst.data(), kWidth, kHeight, kWidth * 4, kWidth * 4, kWidth / 2, kHeight / 2, M,
                         kWidth / 10);
        benchmark::DoNotOptimize(dst.data());
    }
    setPixels(state);
}
BENCHMARK(RadialBlur)->Arg(40)->Arg(384)->Unit(benchmark::kMillisecond);

void TiltShiftBlur(benchmark::State& state)
{
    const std::vector<uint8_t>& src = photo();
    std::vector<uint8_t> dst(src.size());
    const int M = int(state.range(0));
    for (auto _ : state) {
        blur_vertical_argb(src.data(), dst.data(), kWidth, kHeight, kWidth * 4, kWidth * 4, kHeight / 2, M,
                           kHeight / 10);
        benchmark::DoNotOptimize(dst.data());
    }
    setPixels(state);
}
BENCHMARK(TiltShiftBlur)->Arg(40)->Arg(384)->Unit(benchmark::kMillisecond);

// The brush-stroke painter at scale 2 with four soft brushes.
void BrushStrokes(benchmark::State& state)
{
    const std::vector<uint8_t>& src = photo();
    std::vector<uint8_t> dst(src.size());
    std::vector<uint8_t> brush(128 * 128 * 4);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double dx = (x - 64) / 64.0, dy = (y - 64) / 64.0;
            const uint8_t g = uint8_t(std::min(255, int(255 * std::sqrt(dx * dx + dy * dy))));
            uint8_t* p = brush.data() + (size_t(y) * 128 + x) * 4;
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
        }
    const image_t one{brush.data(), 128, 128, 128 * 4};
    const image_t brushes[4] = {one, one, one, one};
    for (auto _ : state) {
        srand(1);
        oil_paint_filter(src.data(), dst.data(), kWidth, kHeight, kWidth * 4, kWidth * 4, brushes, 4, 2.0f);
        benchmark::DoNotOptimize(dst.data());
    }
    setPixels(state);
}
BENCHMARK(BrushStrokes)->Unit(benchmark::kMillisecond);

// Per-pixel kernels over a whole image, as an effect's pixel loop calls them.
void BlendOverlayPerPixel(benchmark::State& state)
{
    const std::vector<uint8_t>& src = photo();
    for (auto _ : state) {
        float sum = 0;
        for (size_t i = 0; i < src.size(); i += 4) {
            const RGBTriple c{src[i + 1] * 0.003921569f, src[i + 2] * 0.003921569f, src[i + 3] * 0.003921569f};
            const RGBTriple v = blend_soft_light(blend_overlay(c, c), c);
            sum += v.r + v.g + v.b;
        }
        benchmark::DoNotOptimize(sum);
    }
    setPixels(state);
}
BENCHMARK(BlendOverlayPerPixel)->Unit(benchmark::kMillisecond);

void EdgeDetectionPerPixel(benchmark::State& state)
{
    std::vector<uint8_t> image = photo();
    uint8_t* saved = gp_data;
    const int w = g_width, h = g_height, bpp = g_bpp_dv;
    gp_data = image.data();
    g_width = kWidth;
    g_height = kHeight;
    g_bpp_dv = 4;
    for (auto _ : state) {
        float sum = 0;
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                sum += do_edge_detection(x, y, 2.0f, false, 0, 0);
        benchmark::DoNotOptimize(sum);
    }
    gp_data = saved;
    g_width = w;
    g_height = h;
    g_bpp_dv = bpp;
    setPixels(state);
}
BENCHMARK(EdgeDetectionPerPixel)->Unit(benchmark::kMillisecond);

}  // namespace
