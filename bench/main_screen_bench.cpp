// bench-deps: KestrovaViewController uikit graphics foundation
// The main screen's working image: a 3000 x 2000 JPEG photograph from the
// library becoming the working image (decode, fit to the working maximum of
// 2048, upright redraw, undo snapshot 0 written as JPEG at quality 1), and an
// undo's install once its 0.2 s delay has passed (snapshot read and decoded,
// shown, the working image replaced).
//
// Then effects on that 2048 x 1365 working image: for every catalogue entry,
// a slider's release until its new preview is shown; the apply of "Invert
// Image" until the result is the working image with its history entry and
// undo snapshot 1; and the heap over 50 rounds of apply and undo. After the
// run a table of the entries' release-to-preview times (medians) with their
// median, slowest and counts over 16 and 33 ms is printed, and written to the
// file named by $KESTROVA_BENCH_TABLE when that is set.
//
// The photograph is Debian's mate-backgrounds "Wood" (2560 x 1920) stretched
// to 3000 x 2000; without it the benchmarks are skipped. Everything is
// written into a private home folder made for the run.

#include "AllocationCount.h"
#include "MainScreenBenchSetup.h"

#include "ImageEditorViewController/FilterPreviewVC.h"
#include "KestrovaViewController/KestrovaMainInterface.h"
#include "KestrovaViewController/KestrovaViewController.h"
#include "OptionsViewController/OptionsKeys.h"

#include "uikit/HeadlessDriver.h"

#include "foundation/FileManager.h"
#include "foundation/MemoryTuning.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "graphics/ImageCodec.h"
#include "graphics/Resample.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kPhotoPath = "/usr/share/backgrounds/mate/nature/Wood.jpg";

// A private home for the run, set before anything asks for a folder, with
// the preview quality and the facts as a first launch sets them (the square
// maker stays off, so that a picked photo goes straight to the screen); and
// picture-sized blocks kept for reuse, as the editor keeps them.
const std::string& benchHome()
{
    static const std::string home = [] {
        const std::string path = main_screen_bench::makeBenchHome("main-screen");
        fnd::UserDefaults::standard().setBool(true, OptionsViewControllerAmazingFactsKey);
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

struct MainScreen : main_screen_bench::MainScreen {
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

// ---- effects on the working image

constexpr const char* kInvert = "Invert Image";

// One screen with the photo as its 2048 x 1365 working image for all the
// effect benchmarks: the catalogue's entries keep their caches between
// renders, as in the editor.
MainScreen& photoScreen()
{
    static MainScreen* screen = [] {
        auto* made = new MainScreen;
        made->load(photoFile());
        made->driver.advance(0.1);
        return made;
    }();
    return *screen;
}

// Turns the main loop, where a worker's end arrives, until the condition
// holds; false after 30 s.
bool turnUntil(MainScreen& screen, const std::function<bool()>& condition)
{
    return fnd::RunLoop::main().runUntil(
        [&] {
            screen.driver.runUntilIdle();
            return condition();
        },
        30);
}

// Waits for the render under way; whether it showed a preview.
bool awaitPreview(MainScreen& screen)
{
    KestrovaViewController& c = *screen.controller;
    return turnUntil(screen, [&] { return c.waiting_view_()->superview() == nullptr; }) && c.filter_preview_vc() &&
        c.filter_preview_vc()->havePreview();
}

// The preview of `effect` shown: from the browser, or by switching the open one.
bool showPreview(MainScreen& screen, const std::shared_ptr<PostProcess>& effect)
{
    KestrovaViewController& c = *screen.controller;
    if (c.tool() == KestrovaViewController::kToolPreview && c.selected_pp() == effect)
        return awaitPreview(screen);
    if (c.tool() == KestrovaViewController::kToolPreview && c.filter_preview_vc())
        c.reloadPreviewWithPP(effect);
    else
        c.on_selected_pp(effect);
    return awaitPreview(screen);
}

// Each entry's release-to-preview times in ms, for the table.
std::map<size_t, std::vector<double>>& releaseTimes()
{
    static std::map<size_t, std::vector<double>> times;
    return times;
}

// A slider released on the open preview of entry `index`, until the new
// preview is in the image view. The parameters stay at their defaults; the
// entry's first render (its resources read into the caches) is not timed.
void BM_SliderReleaseToPreview(benchmark::State& state, size_t index)
{
    if (!photoAvailable(state))
        return;
    MainScreen& screen = photoScreen();
    KestrovaViewController& c = *screen.controller;
    const std::shared_ptr<PostProcess> effect = c.catalogue()->effects()[index];
    if (!showPreview(screen, effect)) {
        state.SkipWithError("the entry shows no preview");
        return;
    }
    std::vector<double>& times = releaseTimes()[index];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        c.on_filter_preview_param_did_change(*c.filter_preview_vc());
        if (!awaitPreview(screen)) {
            state.SkipWithError("the preview did not come back");
            break;
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        screen.driver.advance(0.5);  // the cross-fade's end
        state.ResumeTiming();
    }
}

// Applies the open preview of "Invert Image" until its result is the working
// image with history entry 1 and snapshot 1; false when it is not.
bool applyInvert(MainScreen& screen)
{
    KestrovaViewController& c = *screen.controller;
    c.on_filter_preview_apply(*c.filter_preview_vc());
    return turnUntil(screen, [&] { return c.tool() == KestrovaViewController::kToolNone; }) && c.cur_undo_img() == 1 &&
        fnd::FileManager::fileExists(KestrovaViewController::undo_get_image_path(1));
}

// Undo back to snapshot 0, its 0.2 s delay and the fades run out.
bool undoToSnapshotZero(MainScreen& screen)
{
    screen.controller->on_btn_undo();
    screen.driver.advance(1);
    return turnUntil(screen, [&] { return screen.controller->cur_undo_img() == 0; });
}

void BM_ApplyInvertWithHistoryAndSnapshot(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    MainScreen& screen = photoScreen();
    const std::shared_ptr<PostProcess> invert = screen.controller->get_pp_with_name(kInvert);
    for (auto _ : state) {
        state.PauseTiming();
        if (!showPreview(screen, invert)) {
            state.SkipWithError("no preview of Invert Image");
            break;
        }
        state.ResumeTiming();
        const bool applied = applyInvert(screen);
        state.PauseTiming();
        if (!applied || !undoToSnapshotZero(screen)) {
            state.SkipWithError("the apply did not make snapshot 1, or its undo did not go back");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyInvertWithHistoryAndSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bytes the C library has handed out and not had back.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// 50 rounds of "Invert Image" applied and undone. After 10 rounds everything
// that is made once (the overlay's pictures, the engine's buffers) exists;
// the heap in use after round 50 against after round 10 is the growth.
void BM_FiftyApplyUndoRounds(benchmark::State& state)
{
    if (!photoAvailable(state))
        return;
    MainScreen& screen = photoScreen();
    const std::shared_ptr<PostProcess> invert = screen.controller->get_pp_with_name(kInvert);
    constexpr int kRounds = 50, kSettled = 10;
    double heapSettled = 0, heapEnd = 0;
    uint64_t allocationsSettled = 0, allocationsEnd = 0;
    for (auto _ : state) {
        for (int round = 1; round <= kRounds; ++round) {
            if (!showPreview(screen, invert) || !applyInvert(screen) || !undoToSnapshotZero(screen)) {
                state.SkipWithError("a round did not apply and undo");
                return;
            }
            if (round == kSettled) {
                heapSettled = heapInUse();
                allocationsSettled = benchAllocationCount.load();
            }
        }
        heapEnd = heapInUse();
        allocationsEnd = benchAllocationCount.load();
    }
    state.counters["heap_after_10_MB"] = heapSettled / 1e6;
    state.counters["heap_growth_10_to_50_KB"] = (heapEnd - heapSettled) / 1e3;
    state.counters["allocations_per_round"] = double(allocationsEnd - allocationsSettled) / (kRounds - kSettled);
}
BENCHMARK(BM_FiftyApplyUndoRounds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The entries' medians, then their median entry, slowest entry and the
// counts above the two goals.
std::string releaseTable()
{
    const auto& effects = photoScreen().controller->catalogue()->effects();
    std::vector<std::pair<double, std::string>> entries;
    std::ostringstream table;
    table << "| entry | release to preview, ms |\n|---|---:|\n";
    char text[160];
    for (const auto& [index, times] : releaseTimes()) {
        if (times.empty())
            continue;
        entries.emplace_back(median(times), effects[index]->get_name());
        std::snprintf(text, sizeof text, "| %s | %.2f |\n", entries.back().second.c_str(), entries.back().first);
        table << text;
    }
    if (entries.empty())
        return table.str();
    std::sort(entries.begin(), entries.end());
    const auto& middle = entries[entries.size() / 2];
    const auto over = [&](double ms) {
        return std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first > ms; });
    };
    std::snprintf(text, sizeof text,
                  "\n%zu entries; median entry %s %.2f ms; slowest %s %.2f ms; above 16 ms: %td; above 33 ms: %td\n",
                  entries.size(), middle.second.c_str(), middle.first, entries.back().second.c_str(),
                  entries.back().first, over(16), over(33));
    table << text;
    return table.str();
}

}  // namespace

int main(int argc, char** argv)
{
    benchHome();
    if (!photoFile().empty()) {
        // One benchmark per catalogue entry, after those above.
        const auto& effects = photoScreen().controller->catalogue()->effects();
        for (size_t index = 0; index < effects.size(); ++index)
            benchmark::RegisterBenchmark(("SliderReleaseToPreview/" + effects[index]->get_name()).c_str(),
                                         BM_SliderReleaseToPreview, index)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.1)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!releaseTimes().empty()) {
        const std::string table = releaseTable();
        std::printf("\n%s", table.c_str());
        if (const char* path = std::getenv("KESTROVA_BENCH_TABLE"))
            if (!fnd::FileManager::writeFileAtomically(path, table).ok())
                std::fprintf(stderr, "main_screen_bench: could not write %s\n", path);
    }
    return 0;
}
