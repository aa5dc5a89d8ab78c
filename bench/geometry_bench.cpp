// bench-deps: KestrovaViewController uikit graphics foundation
// The main screen's geometry tools on a 2048 x 1536 working image: a quarter
// turn (rotate mode) and the crop of a frame turned by 10° (crop mode, the
// frame as the mode first places it), each with its undo snapshot encoded at
// quality 1 and written atomically.
//
// The picture is Debian's mate-backgrounds "Wood" (2560 x 1920) reduced to
// 2048 x 1536; without it the benchmarks are skipped. Everything is written
// into a private home folder made for the run.

#include "KestrovaViewController/KestrovaMainInterface.h"
#include "KestrovaViewController/KestrovaViewController.h"

#include "uikit/HeadlessDriver.h"

#include "foundation/MemoryTuning.h"

#include "WoodPicture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// A fresh home for the run, set before anything asks for a folder; and
// picture-sized blocks kept for reuse, as the editor keeps them.
void makeFreshHome()
{
    static const bool made = [] {
        fnd::keepPictureSizedBlocksForReuse();
        char pattern[] = "/tmp/kestrova-geometry-bench-XXXXXX";
        const char* folder = mkdtemp(pattern);
        setenv("KESTROVA_HOME", folder ? folder : "/tmp", 1);
        return true;
    }();
    (void)made;
}

// The working picture (null when Wood.jpg is missing).
gfx::ImageRef workingPicture()
{
    static const gfx::ImageRef picture = woodPicture(2048, 1536);
    return picture;
}

struct MainScreen {
    ui::HeadlessDriver driver;
    std::shared_ptr<KestrovaViewController> controller;

    explicit MainScreen(int tool)
    {
        registerKestrovaInterfaces();
        controller = std::make_shared<KestrovaViewController>();
        driver.setRootViewController(controller);
        driver.finishAnimations();
        svc::ImagePickerInfo info;
        info.originalImage = workingPicture();
        controller->imagePickerController(*controller->picker(), info);
        driver.runUntilIdle();
        controller->setTool(tool);
        driver.finishAnimations();
    }
    // The picture becomes the working image again, outside the timing.
    void restart(benchmark::State& state)
    {
        state.PauseTiming();
        controller->setSelected_image(workingPicture());
        controller->iv()->setImage(workingPicture());
        driver.finishAnimations();
        state.ResumeTiming();
    }
};

bool pictureAvailable(benchmark::State& state)
{
    makeFreshHome();
    if (workingPicture())
        return true;
    state.SkipWithError("needs mate-backgrounds' Wood.jpg");
    return false;
}

void BM_QuarterTurnWithSnapshot(benchmark::State& state)
{
    if (!pictureAvailable(state))
        return;
    MainScreen screen(KestrovaViewController::kToolRotate);
    for (auto _ : state) {
        screen.restart(state);
        screen.controller->rotateCW();
        state.PauseTiming();
        if (screen.controller->selected_image()->pixelWidth() != 1536) {
            state.SkipWithError("the turn did not give a 1536-pixel-wide picture");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuarterTurnWithSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurnedFrameCropWithSnapshot(benchmark::State& state)
{
    if (!pictureAvailable(state))
        return;
    MainScreen screen(KestrovaViewController::kToolCrop);
    for (auto _ : state) {
        screen.restart(state);
        state.PauseTiming();
        screen.controller->rotate_crop_view(10);
        screen.driver.finishAnimations();
        const int steps = screen.controller->cur_undo_img();
        state.ResumeTiming();
        screen.controller->continueCrop();
        state.PauseTiming();
        if (screen.controller->cur_undo_img() != steps + 1) {
            state.SkipWithError("the crop wrote no snapshot");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TurnedFrameCropWithSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
