// bench-deps: ImageEditorAdjusters uikit graphics foundation
// The image editor's engines on a 2048 x 1536 image: a full-size gamma run
// (Apply of the gamma tool), from adjust_main_image until the adjusted image
// reaches the delegate on the main loop.
//
// The picture is Debian's mate-backgrounds "Wood" (2560 x 1920) reduced to
// 2048 x 1536; without it the benchmarks are skipped. Run on one core:
// taskset -c <n> build/release/bench/image_editor_bench

#include "ImageEditorViewController/Adjusters/ImageAdjusterGamma.h"

#include "foundation/RunLoop.h"

#include "WoodPicture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The working picture (null when Wood.jpg is missing).
gfx::ImageRef workingPicture()
{
    static const gfx::ImageRef picture = bench_pictures::wood(2048, 1536);
    return picture;
}

struct FullSizeResults : ImageAdjusterDelegate {
    int results = 0;
    void image_adjuster_did_end_adjust(ImageAdjuster&, const gfx::ImageRef&, bool) override { ++results; }
    void image_adjuster_main_image_adjust_did_end(ImageAdjuster&, const gfx::ImageRef&) override { ++results; }
};

void BM_GammaFullSizeRun(benchmark::State& state)
{
    const gfx::ImageRef picture = workingPicture();
    if (!picture) {
        state.SkipWithError("needs mate-backgrounds' Wood.jpg");
        return;
    }
    auto results = std::make_shared<FullSizeResults>();
    auto gamma = std::make_shared<ImageAdjusterGamma>();
    gamma->view();
    gamma->setDelegate(results);
    // The gamma of the run comes from a preview at 1.6, on a small image.
    gamma->setImage(picture->cropped(gfx::Rect(0, 0, 16, 16)));
    gamma->sld_gamma()->setValue(1.6f);
    gamma->on_gamma_touch_up_inside(gamma->sld_gamma().get());
    fnd::RunLoop::main().runUntil([&] { return results->results == 1; }, 10.0);
    gamma->setMain_image(picture);
    for (auto _ : state) {
        const int before = results->results;
        gamma->adjust_main_image();
        if (!fnd::RunLoop::main().runUntil([&] { return results->results > before; }, 10.0)) {
            state.SkipWithError("the run did not end");
            return;
        }
    }
}
BENCHMARK(BM_GammaFullSizeRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
