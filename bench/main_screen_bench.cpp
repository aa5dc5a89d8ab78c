// bench-deps: KestrovaViewController uikit graphics foundation
// The main screen's working image: a 3000 x 2000 JPEG photograph from the
// library becoming the working image (decode, fit to the working maximum of
// 2048, upright redraw, undo snapshot 0 written as JPEG at quality 1), and an
// undo's install once its 0.2 s delay has passed (snapshot read and decoded,
// shown, the working image replaced).
//
// The photograph is Debian's mate-backgrounds "Wood" (2560 x 1920) stretched
// to 3000 x 2000; without it the benchmarks are skipped. Everything is
// written into a private home folder made for the run.

#include "KestrovaViewController/KestrovaMainInterface.h"
#include "KestrovaViewController/KestrovaViewController.h"

#include "uikit/HeadlessDriver.h"

#include "foundation/FileManager.h"
#include "foundation/MemoryTuning.h"
#include "graphics/ImageCodec.h"
#include "graphics/Resample.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kPhotoPath = "/usr/share/backgrounds/mate/nature/Wood.jpg";

// A private home for the run, set before anything asks for a folder; and
// picture-sized blocks kept for reuse, as the editor keeps them.
const std::string& benchHome()
{
    static const std::string home = [] {
        fnd::keepPictureSizedBlocksForReuse();
        char pattern[] = "/tmp/kestrova-main-screen-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        const std::string path = made ? made : "/tmp";
        setenv("KESTROVA_HOME", path.c_str(), 1);
        return path;
    }();
    return home;
}

// The photograph as a 3000 x 2000 JPEG file (empty when Wood.jpg is missing).
const std::string& photoFile()
{
    static const std::string path = []() -> std::string {
        auto decoded = gfx::decodeImageFile(kPhotoPath);
        if (!decoded.ok())
            return {};
        const gfx::ImageRef stretched = gfx::Image::make(gfx::resampleArea(*decoded.value().bitmap, 3000, 2000));
        auto jpeg = stretched->jpegRepresentation(0.9f);
        const std::string file = benchHome() + "/photo.jpg";
        if (!jpeg || !fnd::FileManager::writeFileAtomically(file, *jpeg))
            return {};
        return file;
    }();
    return path;
}

struct MainScreen {
    ui::HeadlessDriver driver;
    std::shared_ptr<KestrovaViewController> controller;

    MainScreen()
    {
        registerKestrovaInterfaces();
        controller = std::make_shared<KestrovaViewController>();
        driver.setRootViewController(controller);
        driver.finishAnimations();
    }

    // The library's answer for the photo file, installed on the next turn.
    void load(const std::string& file)
    {
        svc::ImagePickerInfo info;
        info.originalImage = gfx::Image::fromFile(file);
        controller->imagePickerController(*controller->picker(), info);
        driver.runUntilIdle();
    }
};

// Whether the photograph is there (the run is skipped when not).
bool photoAvailable(benchmark::State& state)
{
    benchHome();
    if (!photoFile().empty())
        return true;
    state.SkipWithError("needs mate-backgrounds' Wood.jpg");
    return false;
}

void BM_LoadLibraryPhotoWithSnapshotZero(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    MainScreen screen;
    for (auto _ : state) {
        screen.load(photoFile());
        state.PauseTiming();
        if (!screen.controller->selected_image() || screen.controller->selected_image()->pixelWidth() != 2048 ||
            screen.controller->cur_undo_img() != 0) {
            state.SkipWithError("the photo did not become a 2048-pixel working image with snapshot 0");
            break;
        }
        screen.driver.advance(0.1);  // the waiting view's end, outside the timing
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLibraryPhotoWithSnapshotZero)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoInstallAfterItsDelay(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    MainScreen screen;
    screen.load(photoFile());
    const gfx::ImageRef step = screen.controller->selected_image();
    for (auto _ : state) {
        state.PauseTiming();
        screen.controller->setSelected_image(gfx::Image::make(step->bitmap()));
        screen.controller->undo_save_image(screen.controller->selected_image());
        screen.controller->on_btn_undo();
        screen.driver.advance(0.19);
        state.ResumeTiming();
        screen.driver.advance(0.01);  // the delayed install itself
        state.PauseTiming();
        if (screen.controller->cur_undo_img() != 0) {
            state.SkipWithError("the undo did not install snapshot 0");
            break;
        }
        screen.driver.advance(0.1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoInstallAfterItsDelay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
