// bench-deps: KestrovaViewController uikit graphics foundation
// A large photo from the library becoming the working image: an
// 18-megapixel JPEG (5640 x 3172) from the picker's answer until it is the
// 2048-pixel working image with undo snapshot 0 written, and the stages that
// road is made of (reading the file, decoding it whole or at a reduced
// scale, the upright redraw to the working size, snapshot 0's encode).
//
// Two files of the same picture: Debian's mate-backgrounds
// "Elephants_5640x3172.jpg" as shipped (15.6 MB, progressive) and the same
// pixels saved again as a baseline JPEG at quality 0.95, the kind a camera
// writes. Without the file the benchmarks are skipped. Everything is written
// into a private home folder made for the run.

#include "MainScreenBenchSetup.h"

#include "KestrovaViewController/KestrovaMainInterface.h"
#include "KestrovaViewController/KestrovaViewController.h"
#include "OptionsViewController/OptionsKeys.h"
#include "PostProcess/WorkingPhotoFile.h"

#include "services/ImagePickerController.h"
#include "services/LibraryPick.h"
#include "services/PhotoLibrary.h"
#include "uikit/HeadlessDriver.h"

#include "foundation/FileManager.h"
#include "foundation/MemoryTuning.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "graphics/ImageCodec.h"
#include "graphics/UIImage+VUZOptimizations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kShippedPhoto = "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";
constexpr int kWorkingMaximum = 2048;

const std::string& benchHome()
{
    static const std::string home = main_screen_bench::makeBenchHome("photo-load");
    return home;
}

// The shipped file, or the same pixels as a baseline JPEG, in the photo
// library as the picker finds them (the editor reads a picked photo's
// metadata from the library too); empty when the shipped file is missing.
const std::string& photoFile(bool progressive)
{
    static const std::string library = [] {
        benchHome();
        return svc::PhotoLibrary::rootPath();
    }();
    static const std::string baseline = []() -> std::string {
        auto decoded = gfx::decodeImageFile(kShippedPhoto);
        if (!decoded)
            return {};
        auto jpeg = gfx::encodeJPEG(*decoded->bitmap, 0.95f);
        const std::string file = library + "/elephants-baseline.jpg";
        if (!jpeg || !fnd::FileManager::writeFileAtomically(file, *jpeg))
            return {};
        return file;
    }();
    static const std::string shipped = []() -> std::string {
        auto bytes = fnd::FileManager::readFile(kShippedPhoto);
        const std::string file = library + "/elephants-progressive.jpg";
        if (!bytes || !fnd::FileManager::writeFileAtomically(file, *bytes))
            return {};
        return file;
    }();
    return progressive ? shipped : baseline;
}

bool photoAvailable(benchmark::State& state)
{
    benchHome();
    if (!photoFile(state.range(0) != 0).empty())
        return true;
    state.SkipWithError("needs mate-backgrounds' Elephants_5640x3172.jpg");
    return false;
}

fnd::Data photoBytes(benchmark::State& state)
{
    return fnd::FileManager::readFile(photoFile(state.range(0) != 0)).value();
}

void fileArguments(benchmark::internal::Benchmark* b)
{
    b->ArgName("progressive")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// ---- the stages

void BM_ReadFile(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(fnd::FileManager::readFile(photoFile(state.range(0) != 0)));
}
BENCHMARK(BM_ReadFile)->Apply(fileArguments);

void BM_DecodeWhole(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    const fnd::Data bytes = photoBytes(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(gfx::decodeImage(bytes));
}
BENCHMARK(BM_DecodeWhole)->Apply(fileArguments);

// The whole picture redrawn upright to the working size, as the working
// image was made from a whole decode before the reduced decode.
void BM_RedrawWholeToWorkingSize(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    const gfx::ImageRef whole = gfx::Image::decode(photoBytes(state)).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImageVUZOptimizations::scaleAndRotateImage(whole, kWorkingMaximum, kWorkingMaximum));
}
BENCHMARK(BM_RedrawWholeToWorkingSize)->Apply(fileArguments);

void BM_DecodeCoveringWorkingSize(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    const fnd::Data bytes = photoBytes(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(gfx::decodeImageCovering(bytes, kWorkingMaximum));
}
BENCHMARK(BM_DecodeCoveringWorkingSize)->Apply(fileArguments);

// The file read, decoded covering the working size, resized exactly to it
// and turned upright: the part of a load that runs off the main thread.
void BM_WorkingPhotoFromFile(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    const std::string file = photoFile(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(loadWorkingPhotoFile(file, 7000, kWorkingMaximum));
}
BENCHMARK(BM_WorkingPhotoFromFile)->Apply(fileArguments);

void BM_SnapshotZeroEncode(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    const gfx::ImageRef whole = gfx::Image::decode(photoBytes(state)).value();
    const gfx::ImageRef working = UIImageVUZOptimizations::scaleAndRotateImage(whole, kWorkingMaximum, kWorkingMaximum);
    for (auto _ : state)
        benchmark::DoNotOptimize(working->jpegRepresentation(1.0f));
}
BENCHMARK(BM_SnapshotZeroEncode)->Apply(fileArguments);

// ---- the whole road

// From the picker's answer for the file (as the library grid gives it) until
// the working image is installed with its snapshot 0.
void BM_PickedPhotoToWorkingImage(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    main_screen_bench::MainScreen screen;
    KestrovaViewController& c = *screen.controller;
    const std::string file = photoFile(state.range(0) != 0);
    const std::string library = svc::PhotoLibrary::rootPath();
    for (auto _ : state) {
        c.setSelected_image(nullptr);
        c.imagePickerController(*c.picker(), svc::libraryPickInfo(library, file));
        const bool installed = fnd::RunLoop::main().runUntil(
            [&] {
                screen.driver.runUntilIdle();
                return c.selected_image() != nullptr;
            },
            60);
        state.PauseTiming();
        if (!installed || c.selected_image()->pixelWidth() != kWorkingMaximum || c.cur_undo_img() != 0) {
            state.SkipWithError("the photo did not become a 2048-pixel working image with snapshot 0");
            break;
        }
        screen.driver.advance(0.1);  // the waiting view's end, outside the timing
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PickedPhotoToWorkingImage)->Apply(fileArguments);

}  // namespace
