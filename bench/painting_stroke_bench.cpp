// bench-deps: GLPaintingViewController
// One touch move of a brush stroke on the mask painter: from the move handed
// to the headless window until its 1024 x 768 surface holds the new
// composite (the stamps drawn into the mask, the composite, the present of
// the changed box and ui::Window::render). An 800 x 600 picture at zoom 1
// and 3, segments of 10 and 100 picture units, brush diameters 1 and 5, on
// the painter screen itself. Run with GALLIUM_DRIVER=llvmpipe, once with
// LP_NUM_THREADS=2 and once without (all threads).
#include "GLPaintingViewController/GLPaintingViewController.h"

#include "uikit/HeadlessDriver.h"

#include "PainterBenchSetup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Arguments: zoom, segment length in picture units, brush diameter.
void BM_TouchMove(benchmark::State& state)
{
    painter_bench::prepareProgram();
    const float zoom = float(state.range(0)), segment = float(state.range(1)), diameter = float(state.range(2));
    ui::HeadlessDriver driver;
    auto painter = GLPaintingViewController::create(painter_bench::solidPicture(100, 100, 100),
                                                    painter_bench::solidPicture(255, 0, 0));
    if (!painter) {
        state.SkipWithError("no painter: is GL there?");
        return;
    }
    driver.setRootViewController(painter);
    driver.render();
    driver.advance(2);
    PaintingView& painting = *painter->paintingView();
    if (zoom != 1) {
        painting.setScale(zoom);
        painting.recalculateGLPoint();
    }
    painter->outlets().brushWidthSlider->setValue(diameter);
    painter->redrawBrushView();
    driver.render();

    // Back and forth along a row of the drawing area, `segment` picture
    // units a move.
    const float step = segment * zoom, left = 260, right = 760, y = 300;
    float x = left, direction = 1;
    driver.touchDown({x, y});
    driver.advance(0.05);
    for (auto _ : state) {
        x += direction * step;
        if (x > right || x < left) {
            direction = -direction;
            x += 2 * direction * step;
        }
        const auto start = std::chrono::steady_clock::now();
        driver.window().sendTouches({{1, ui::TouchPhase::Moved, {x, y}}});
        benchmark::DoNotOptimize(driver.window().render());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    driver.touchUp({x, y});
}
BENCHMARK(BM_TouchMove)
    ->ArgsProduct({{1, 3}, {10, 100}, {1, 5}})
    ->ArgNames({"zoom", "segment", "diameter"})
    ->Iterations(240)
    ->Repetitions(3)
    ->ReportAggregatesOnly()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
