// bench-deps: ImageEditorAdjusters ImageEditorCanvas uikit graphics foundation
// The image editor's engines on a 2048 x 1536 image: a full-size gamma run
// (Apply of the gamma tool), from adjust_main_image until the adjusted image
// reaches the delegate on the main loop; and one touch move of a brush
// stroke that stamps five radius-20 brushes (four between the moves, one at
// the new point), each copying its part of the current texture through the
// brush mask into the canvas's bitmap.
//
// The picture is Debian's mate-backgrounds "Wood" (2560 x 1920) reduced to
// 2048 x 1536; without it the benchmarks are skipped. Run on one core:
// taskset -c <n> build/release/bench/image_editor_bench

#include "ImageEditorViewController/Adjusters/ImageAdjusterGamma.h"
#include "ImageEditorViewController/Canvas/Canvas.h"

#include "foundation/RunLoop.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/Window.h"

#include "WoodPicture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kRadius = 20;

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

// A soft round brush: white in the middle fading to black at the edge.
gfx::ImageRef softBrush(int size)
{
    std::vector<uint8_t> bytes;
    const double centre = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / centre;
            const auto v = uint8_t(d >= 1 ? 0 : 255 * (1 - d));
            bytes.insert(bytes.end(), {255, v, v, v});
        }
    return gfx::Image::make(gfx::Bitmap::create(size, size, gfx::AlphaInfo::PremultipliedFirst, bytes).value());
}

void BM_CanvasStrokeMoveOfFiveStamps(benchmark::State& state)
{
    const gfx::ImageRef picture = workingPicture();
    if (!picture) {
        state.SkipWithError("Wood.jpg is missing (mate-backgrounds)");
        return;
    }
    ui::HeadlessDriver driver;
    auto canvas = std::make_shared<Canvas>(gfx::Rect(0, 0, 2048, 1536));
    canvas->setBack_texture(picture);
    canvas->setCur_texture(picture);
    canvas->setImg_mask(softBrush(64));
    canvas->setDraw_radius(kRadius);
    driver.window().addSubview(canvas);
    canvas->clear();
    // Moves of five radii, back and forth: four stamps between, one at the point.
    const gfx::Point a{300, 300}, b{300 + 5 * kRadius, 300};
    driver.touchDown(a);
    driver.touchMove(a);
    bool toB = true;
    for (auto _ : state) {
        driver.touchMove(toB ? b : a);
        toB = !toB;
    }
    driver.touchUp(a);
    if (!canvas->did_painting_begin())
        state.SkipWithError("the moves did not reach the canvas");
    state.SetLabel("2048 x 1536 canvas, 1600 x 1200 texture, radius 20");
}
BENCHMARK(BM_CanvasStrokeMoveOfFiveStamps)->Unit(benchmark::kMillisecond);

}  // namespace
