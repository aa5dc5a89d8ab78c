// bench-deps: GLPaintingViewController
// The mask painter's writes, for an 800 x 600 picture (raw masks of
// 1024 x 1024, 4 MiB): Done's store of the mask (capture, the JPEG copy at
// quality 1.0, the raw mask and its stretched companion, the recent copy,
// every file atomic with fsync), its two halves, and the step file one
// stroke writes. In a fresh home under $TMPDIR. Run with GALLIUM_DRIVER=llvmpipe.
#include "GLPaintingViewController/PaintingView.h"
#include "GLPaintingViewController/Shared/MaskFiles.h"

#include "foundation/FileManager.h"

#include "PainterBenchSetup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One painting view for the program, in its own home, with a soft stroke
// painted across it and one painted step, so that Done also writes the
// recent copy.
PaintingView& painted()
{
    static std::shared_ptr<PaintingView> view = [] {
        painter_bench::prepareProgram();
        auto made = PaintingView::create(ui::Rect(0, 0, 10, 10), painter_bench::solidPicture(100, 100, 100),
                                         painter_bench::solidPicture(255, 0, 0));
        if (!made) {
            std::fprintf(stderr, "no painting view: is GL there?\n");
            std::exit(1);
        }
        made->layoutSubviews();
        made->BeginLinesRender();
        made->renderLineFromPoint({100, 300}, {700, 320});
        made->EndLinesRender();
        if (!made->saveMaskToUndoWithAction(MaskUndoHistory::kMaskAction))
            std::exit(1);
        return made;
    }();
    return *view;
}

void BM_DoneStore(benchmark::State& state)
{
    PaintingView& view = painted();
    const std::string path = maskFilePath(MaskFile::CurrentMask);
    for (auto _ : state) {
        if (!view.saveMaskToPath(path))
            state.SkipWithError("the mask was not stored");
    }
}
BENCHMARK(BM_DoneStore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_CaptureAndJPEGCopy(benchmark::State& state)
{
    PaintingView& view = painted();
    const std::string path = maskFilePath(MaskFile::CurrentMaskImage);
    for (auto _ : state) {
        const auto jpeg = view.captureMask(false)->jpegRepresentation(1.0f);
        if (!jpeg || !fnd::FileManager::writeFileAtomically(path, std::span<const uint8_t>(*jpeg)))
            state.SkipWithError("the JPEG copy was not written");
    }
}
BENCHMARK(BM_CaptureAndJPEGCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_RawMaskWrite(benchmark::State& state)
{
    PaintingView& view = painted();
    const auto mask = view.captureMask(false);
    const std::string path = maskFilePath(MaskFile::CurrentMask);
    for (auto _ : state) {
        if (!PaintingView::saveOriginalImage(mask, path))
            state.SkipWithError("the raw mask was not written");
    }
}
BENCHMARK(BM_RawMaskWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// A stroke's end: the mask captured and written as the next step's file.
void BM_StepFile(benchmark::State& state)
{
    PaintingView& view = painted();
    for (auto _ : state) {
        if (!view.saveMaskToUndoWithAction(MaskUndoHistory::kMaskAction))
            state.SkipWithError("no step recorded");
        state.PauseTiming();
        // Back to the one painted step, its file gone, so the folder stays small.
        view.setCurrentUndoIndex(1);
        view.history().trimToIndex();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StepFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
