// bench-deps: postprocess
//
// The whole catalogue on a real photograph: the full-size apply and the
// preview of every entry at 2592 x 1936 (the largest working size), and the
// cost of building the list. Timed is the effect's run alone (process() on
// its worker, from a freshly loaded current image), not the loading of the
// photo into the engine.
//
// The photo is one of Debian's mate-backgrounds pictures, cropped to 4:3 and
// scaled; without it the per-entry benchmarks are skipped. The effects read
// their textures from the bundle as the program does (the generated bundle
// of the build, or $KESTROVA_RESOURCES).
//
// After the run a table (entry, full ms, preview ms) is printed, and written
// to the file named by $KESTROVA_BENCH_TABLE when that is set.

#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcessGlobals.h"

#include "foundation/FileManager.h"
#include "foundation/MemoryTuning.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "foundation/UserDefaults.h"
#include "graphics/Image.h"
#include "graphics/ImageCodec.h"
#include "graphics/Resample.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 2592;
constexpr int kHeight = 1936;

// The first photo found, cropped to 4:3 around its centre and scaled to
// kWidth x kHeight; null when none is there.
gfx::ImageRef loadPhoto()
{
    static const gfx::ImageRef photo = [] {
        for (const char* path :
             {"/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg",
              "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg", "/usr/share/backgrounds/mate/nature/Garden.jpg"}) {
            auto decoded = gfx::decodeImageFile(path);
            if (!decoded.ok())
                continue;
            const gfx::Bitmap& b = *decoded.value().bitmap;
            int cw = b.width(), ch = b.height();
            if (cw * 3 > ch * 4)
                cw = ch * 4 / 3;
            else
                ch = cw * 3 / 4;
            const gfx::BitmapRef crop =
                b.cropped(gfx::Rect{float((b.width() - cw) / 2), float((b.height() - ch) / 2), float(cw), float(ch)});
            if (!crop)
                continue;
            if (gfx::BitmapRef scaled = gfx::resampleArea(*crop, kWidth, kHeight))
                return gfx::Image::make(scaled);
        }
        return gfx::ImageRef();
    }();
    return photo;
}

// Loads the engine from the photo and readies the effect for a run.
void loadEngine(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo, bool preview)
{
    PostProcess::global_clean();
    PostProcess::global_pre_init(photo);
    effect->prepare(photo);
    effect->set_silent_mode(true);
    effect->set_preview_mode(preview);
}

// Delivers a run's notifications so they do not pile up.
void drainNotifications()
{
    bool drained = false;
    fnd::RunLoop::main().post([&] { drained = true; });
    fnd::RunLoop::main().runUntil([&] { return drained; }, 60);
}

// One timed run of `effect` on the photo: the engine is loaded from the photo
// untimed, then the run itself is timed up to its end.
void runOnce(benchmark::State& state, const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo,
             bool preview)
{
    state.PauseTiming();
    loadEngine(effect, photo, preview);
    state.ResumeTiming();
    PostProcess::startProcessThread(effect, "Bench")->join();
    state.PauseTiming();
    drainNotifications();
    state.ResumeTiming();
}

void BM_Entry(benchmark::State& state, size_t index, bool preview)
{
    const gfx::ImageRef photo = loadPhoto();
    if (!photo) {
        state.SkipWithError("no mate-backgrounds photo");
        return;
    }
    auto made = PostProcessCatalogue::makeEffect(PostProcessCatalogue::rows()[index], nullptr, int(index));
    if (!made.ok()) {
        state.SkipWithError(made.error().localizedDescription().c_str());
        return;
    }
    const std::shared_ptr<PostProcess> effect = made.value();
    // An effect that builds its whole image itself previews on a copy fitted
    // to 640 pixels, as the main screen hands it one.
    gfx::ImageRef source = photo;
    if (preview && effect->has_custom_process_function()) {
        const int side = PostProcess::get_custom_filter_preivew_resolution();
        source = gfx::Image::make(gfx::resampleArea(*photo->bitmap(), side, side * kHeight / kWidth));
    }
    if (preview)
        effect->on_preview_entered();
    // The first run of an entry decodes and stretches its resources into
    // the caches the later runs read: an untimed run first, so that the
    // times are those of every apply after the first (Google Benchmark
    // reports a single iteration when it alone takes the minimum time).
    loadEngine(effect, source, preview);
    PostProcess::startProcessThread(effect, "Bench")->join();
    drainNotifications();
    for (auto _ : state)
        runOnce(state, effect, source, preview);
    if (preview)
        effect->on_preview_exit();
    PostProcess::global_clean();
}

void BM_BuildCatalogue(benchmark::State& state)
{
    for (auto _ : state) {
        auto built = PostProcessCatalogue::build(nullptr);
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMicrosecond);

// Collects the mean real time of each entry's runs for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                // "Full/Sepia/min_time:0.200/real_time" -> "Full/Sepia"
                std::string name = run.benchmark_name();
                name = name.substr(0, name.find("/min_time"));
                const double ms = run.GetAdjustedRealTime() *
                    (run.time_unit == benchmark::kMillisecond       ? 1.0
                         : run.time_unit == benchmark::kMicrosecond ? 1e-3
                                                                    : 1e-6);
                times_[name] = ms;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    const std::map<std::string, double>& times() const { return times_; }

private:
    std::map<std::string, double> times_;
};

std::string formatMs(const std::map<std::string, double>& times, const std::string& key)
{
    const auto it = times.find(key);
    if (it == times.end())
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", it->second);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the editor does: the runs' picture-sized buffers are reused rather
    // than faulted in afresh.
    fnd::keepPictureSizedBlocksForReuse();
    // A private home: the preview quality is 2 at screen scale 1 (a grid of
    // every fourth pixel of the photo), and no saved parameter values of the
    // user take part.
    std::string home;
    if (!std::getenv("KESTROVA_HOME")) {
        std::string pattern = (std::filesystem::temp_directory_path() / "catalogue_bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            home = pattern;
            setenv("KESTROVA_HOME", home.c_str(), 1);
        }
    }
    fnd::UserDefaults::standard().setInteger(2, kPostProcessPreviewQualityKey);
    PostProcess::setScreenScale(1);
    gPreviewWidth = 640;
    gPreviewHeight = 480;

    std::vector<std::string> names;
    for (size_t k = 0; k < PostProcessCatalogue::rows().size(); ++k) {
        const std::string name(PostProcessCatalogue::rows()[k].name);
        names.push_back(name);
        benchmark::RegisterBenchmark(("Full/" + name).c_str(), BM_Entry, k, false)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Preview/" + name).c_str(), BM_Entry, k, true)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2)
            ->UseRealTime();
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::ostringstream table;
    table << "| entry | full ms | preview ms |\n|---|---:|---:|\n";
    for (const std::string& name : names) {
        const std::string full = formatMs(reporter.times(), "Full/" + name);
        const std::string preview = formatMs(reporter.times(), "Preview/" + name);
        if (full != "-" || preview != "-")
            table << "| " << name << " | " << full << " | " << preview << " |\n";
    }
    std::printf("\n%s", table.str().c_str());
    if (const char* path = std::getenv("KESTROVA_BENCH_TABLE"))
        if (!fnd::FileManager::writeFileAtomically(path, table.str()).ok())
            std::fprintf(stderr, "catalogue_bench: could not write %s\n", path);

    if (!home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    return 0;
}
