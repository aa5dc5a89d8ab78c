// bench-deps: graphics
// The graphics layer's hot paths on a 5-megapixel photo (2592 x 1936, the
// camera size the editor works at): JPEG decode and encode, the conversion at
// the Cairo edge, and the full-size draw that turns a photo into the engine's
// ARGB buffer.
#include "graphics/BitmapContext.h"
#include "graphics/ImageCodec.h"
#include "graphics/PixelConvert.h"
#include "graphics/Resample.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace gfx;

namespace {

constexpr int kWidth = 2592, kHeight = 1936;

// A real photograph resized to 2592 x 1936 when one is installed, else a
// synthetic picture with photo-like detail.
BitmapRef photo()
{
    static BitmapRef cached = [] {
        std::error_code ec;
        for (const char* path : {"/usr/share/backgrounds/mate/nature/Aqua.jpg",
                                 "/usr/share/backgrounds/mate/abstract/Elephants_3840x2160.jpg"})
            if (std::filesystem::exists(path, ec))
                if (auto decoded = decodeImageFile(path))
                    if (BitmapRef resized = resampleArea(*decoded->bitmap, kWidth, kHeight))
                        return resized;
        std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
        uint32_t seed = 12345;
        for (size_t i = 0; i < px.size(); i += 4) {
            seed = seed * 1664525u + 1013904223u;
            const size_t x = (i / 4) % kWidth, y = (i / 4) / kWidth;
            px[i] = 255;
            px[i + 1] = uint8_t(x / 11 + (seed >> 29));
            px[i + 2] = uint8_t(y / 8 + (seed >> 28));
            px[i + 3] = uint8_t((x + y) / 18 + (seed >> 30));
        }
        return Bitmap::create(kWidth, kHeight, AlphaInfo::NoneSkipFirst, std::move(px)).value();
    }();
    return cached;
}

const fnd::Data& photoJpeg()
{
    static fnd::Data bytes = encodeJPEG(*photo(), 0.9f).value();
    return bytes;
}

void BM_JpegDecode(benchmark::State& state)
{
    const fnd::Data& bytes = photoJpeg();
    for (auto _ : state) {
        auto decoded = decodeImage(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond);

void BM_JpegEncode(benchmark::State& state)
{
    const BitmapRef bitmap = photo();
    const float quality = float(state.range(0)) / 100;
    for (auto _ : state) {
        auto bytes = encodeJPEG(*bitmap, quality);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_JpegEncode)->Arg(100)->Arg(90)->Unit(benchmark::kMillisecond);

void BM_JpegDecodeEncode(benchmark::State& state)
{
    const fnd::Data& bytes = photoJpeg();
    for (auto _ : state) {
        auto decoded = decodeImage(bytes).value();
        auto again = encodeJPEG(*decoded.bitmap, 1.0f);
        benchmark::DoNotOptimize(again);
    }
}
BENCHMARK(BM_JpegDecodeEncode)->Unit(benchmark::kMillisecond);

void BM_ThumbnailDecode(benchmark::State& state)
{
    const fnd::Data& bytes = photoJpeg();
    for (auto _ : state) {
        auto thumb = decodeThumbnail(bytes, 160);
        benchmark::DoNotOptimize(thumb);
    }
}
BENCHMARK(BM_ThumbnailDecode)->Unit(benchmark::kMillisecond);

void BM_ArgbToCairo(benchmark::State& state)
{
    std::vector<uint8_t> src = photo()->pixels(AlphaInfo::PremultipliedFirst), dst(src.size());
    for (auto _ : state) {
        convertToCairo(src.data(), size_t(kWidth) * 4, AlphaInfo::PremultipliedFirst, dst.data(), size_t(kWidth) * 4,
                       kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(src.size()));
}
BENCHMARK(BM_ArgbToCairo)->Unit(benchmark::kMillisecond);

void BM_CairoToArgb(benchmark::State& state)
{
    std::vector<uint8_t> src = photo()->pixels(AlphaInfo::PremultipliedFirst), dst(src.size());
    for (auto _ : state) {
        convertFromCairo(src.data(), size_t(kWidth) * 4, dst.data(), size_t(kWidth) * 4, AlphaInfo::PremultipliedFirst,
                         kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(src.size()));
}
BENCHMARK(BM_CairoToArgb)->Unit(benchmark::kMillisecond);

// The engine's start: the photo drawn at its own size into a fresh ARGB context.
void BM_DrawPhotoIntoArgbContext(benchmark::State& state)
{
    const BitmapRef bitmap = photo();
    for (auto _ : state) {
        auto ctx = BitmapContext::create(kWidth, kHeight, AlphaInfo::PremultipliedFirst).value();
        ctx->drawImage(Rect(0, 0, kWidth, kHeight), *bitmap);
        benchmark::DoNotOptimize(ctx->data());
    }
}
BENCHMARK(BM_DrawPhotoIntoArgbContext)->Unit(benchmark::kMillisecond);

// A texture stretched over the photo (the overlay effects' set-up), through Cairo.
void BM_DrawStretchedIntoRgbaContext(benchmark::State& state)
{
    const BitmapRef texture = resampleArea(*photo(), 1024, 768);
    for (auto _ : state) {
        auto ctx = BitmapContext::create(kWidth, kHeight, AlphaInfo::PremultipliedLast).value();
        ctx->drawImage(Rect(0, 0, kWidth, kHeight), *texture);
        benchmark::DoNotOptimize(ctx->data());
    }
}
BENCHMARK(BM_DrawStretchedIntoRgbaContext)->Unit(benchmark::kMillisecond);

}  // namespace
