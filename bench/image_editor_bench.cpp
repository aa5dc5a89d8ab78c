// bench-deps: ImageEditorCanvas
// The image editor's brush canvas: one touch move of a stroke that stamps
// five radius-20 brushes (four between the moves, one at the new point) on a
// 2048 x 1536 canvas, each copying its part of the current texture through
// the brush mask into the canvas's bitmap.
//
// The picture is Debian's mate-backgrounds "Wood" (2560 x 1920) reduced to
// 2048 x 1536, as geometry_bench takes it; without it the benchmark is skipped.

#include "ImageEditorViewController/Canvas/Canvas.h"

#include "uikit/HeadlessDriver.h"
#include "uikit/Window.h"

#include "WoodPicture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kRadius = 20;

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
    const gfx::ImageRef picture = woodPicture(2048, 1536);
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
