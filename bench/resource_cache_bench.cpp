// bench-deps: postprocess
//
// What an effect pays to get its bundle pictures at the start of a run, at
// the largest working size (2592 x 1936): read and decoded from the file as
// every run did before the resource cache ("Uncached"), through the cache
// when it does not have them yet ("Miss", the first run), and served by the
// cache ("Hit", every later run at that size).
//
// The pictures come from the bundle as the program finds it (the generated
// bundle of the build, or $KESTROVA_RESOURCES); without them the benchmarks
// are skipped.

#include "PostProcess/Additional/BundleImageCache.h"
#include "PostProcess/Additional/ResourceCache.h"
#include "PostProcess/Additional/Texture.h"

#include "Additional/ImageEditable.h"

#include "foundation/Bundle.h"
#include "graphics/Image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kWidth = 2592;
constexpr int kHeight = 1936;

enum Way { Uncached, Miss, Hit };

// The way's request, timed; the cache is emptied untimed before a miss.
template <class Request>
void measure(benchmark::State& state, Way way, Request&& request)
{
    if (way == Hit)
        benchmark::DoNotOptimize(request());
    for (auto _ : state) {
        if (way == Miss) {
            state.PauseTiming();
            ResourceCache::shared().clear();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(request());
    }
}

std::optional<std::string> bundlePath(const char* name, const char* type)
{
    return fnd::Bundle::main().pathForResource(name, type);
}

// A texture filter's texture ("Atlantic Beach"): a JPEG stretched to the photo.
void BM_StretchedTexture(benchmark::State& state)
{
    const std::optional<std::string> path = bundlePath("Crosspro-5", "jpg");
    if (!path) {
        state.SkipWithError("no Crosspro-5.jpg in the bundle");
        return;
    }
    const Way way = Way(state.range(0));
    measure(state, way, [&] {
        return way == Uncached
            ? std::shared_ptr<const ImageEditable>(ImageEditable::create(gfx::Image::fromFile(*path), kWidth, kHeight))
            : bundle_image_cache::editable(*path, kWidth, kHeight);
    });
}
BENCHMARK(BM_StretchedTexture)->Arg(Uncached)->Arg(Miss)->Arg(Hit)->Unit(benchmark::kMillisecond);

// An overlay look's vignette ("Old Photo"), through the overlay reader; the
// uncached way decodes and draws it as the reader did.
void BM_Overlay(benchmark::State& state)
{
    const std::optional<std::string> path = bundlePath("Vignette2", "jpg");
    if (!path) {
        state.SkipWithError("no Vignette2.jpg in the bundle");
        return;
    }
    const Way way = Way(state.range(0));
    measure(state, way, [&]() -> std::shared_ptr<const ImageEditable> {
        if (way != Uncached)
            return ImageEditable::setup_overlay("Vignette2", kWidth, kHeight);
        const gfx::ImageRef image = gfx::Image::fromFile(*path);
        const bool keep = image->size().width > image->size().height;
        return ImageEditable::create(image, keep ? kWidth : kHeight, keep ? kHeight : kWidth);
    });
}
BENCHMARK(BM_Overlay)->Arg(Uncached)->Arg(Miss)->Arg(Hit)->Unit(benchmark::kMillisecond);

// A sketch's hatching texture, copied for the run from the named image
// (whose decode the named-image cache kept already before).
void BM_NamedTexture(benchmark::State& state)
{
    constexpr const char* kName = "Scpaper-crs_2x.jpg";
    if (!gfx::Image::named(kName)) {
        state.SkipWithError("no Scpaper-crs_2x.jpg in the bundle");
        return;
    }
    const Way way = Way(state.range(0));
    measure(state, way, [&] {
        if (way != Uncached)
            return tex_create_from_file(kName);
        // As the texture was made before: drawn from the named image each time, then copied.
        const std::unique_ptr<ImageEditable> drawn = ImageEditable::create(gfx::Image::named(kName));
        TextureRef texture = tex_create_empty(int(drawn->width()), int(drawn->height()), 4);
        for (unsigned y = 0; y < drawn->height(); ++y)
            std::copy_n(drawn->data() + size_t(y) * drawn->bytesPerRow(), size_t(drawn->width()) * 4,
                        texture->pixel(0, int(y)));
        return texture;
    });
}
BENCHMARK(BM_NamedTexture)->Arg(Uncached)->Arg(Miss)->Arg(Hit)->Unit(benchmark::kMillisecond);

// A frame piece ("Photo Border 1", its top edge), decoded only.
void BM_FramePiece(benchmark::State& state)
{
    const std::optional<std::string> path = bundlePath("f1_g3_u", "jpg");
    if (!path) {
        state.SkipWithError("no f1_g3_u.jpg in the bundle");
        return;
    }
    const Way way = Way(state.range(0));
    measure(state, way,
            [&] { return way == Uncached ? gfx::Image::fromFile(*path) : bundle_image_cache::file(*path); });
}
BENCHMARK(BM_FramePiece)->Arg(Uncached)->Arg(Miss)->Arg(Hit)->Unit(benchmark::kMillisecond);

}  // namespace
