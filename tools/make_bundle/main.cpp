// make_bundle: writes every generated image resource of the application into
// a bundle folder. Usage: make_bundle <bundle-folder> [--stamp <file>] [--only <text>] [--timings]
// (--only makes the jobs whose label contains the text; --timings prints each
// job's processor time)
//
// Every picture is made by a deterministic job (fixed seeds, no clock, no
// dependence on which thread runs it), so two runs give identical files.
// Each file is written atomically; the stamp file is written last, only when
// every required resource was made, so an interrupted run is redone.

#include "bundle/ResourceInventory.h"
#include "make_bundle/Registry.h"

#include "foundation/MemoryTuning.h"
#include "graphics/ImageCodec.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <time.h>

namespace {

// JPEG quality: at 0.9 and above the encoder keeps full colour resolution,
// which the thin lines of hatching and frames need.
constexpr float kJpegQuality = 0.92f;

struct Failure {
    std::string label;
    std::string reason;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string outDir, stamp, only;
    bool timings = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stamp" && i + 1 < argc)
            stamp = argv[++i];
        else if (arg == "--timings")
            timings = true;
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && outDir.empty())
            outDir = arg;
        else {
            std::fprintf(stderr, "usage: make_bundle <bundle-folder> [--stamp <file>] [--only <text>] [--timings]\n");
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: make_bundle <bundle-folder> [--stamp <file>] [--only <text>] [--timings]\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "make_bundle: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }
    if (!stamp.empty())
        std::filesystem::remove(stamp, ec);

    // The jobs allocate and free many picture-sized buffers.
    fnd::keepPictureSizedBlocksForReuse();

    art::Registry registry;
    art::addFrames(registry);  // the largest family first, so the threads finish together
    art::addScreenOverlays(registry);
    art::addMaterials(registry);
    art::addColourTextures(registry);
    art::addLookOverlays(registry);
    art::addVintage(registry);
    art::addVignettes(registry);
    art::addAlphaShapes(registry);
    art::addSketch(registry);
    art::addBrushes(registry);

    std::vector<const art::Job*> jobs;
    for (const art::Job& job : registry.jobs())
        if (only.empty() || job.label.find(only) != std::string::npos)
            jobs.push_back(&job);

    std::atomic<size_t> next{0};
    std::mutex lock;
    std::vector<Failure> failures;
    std::set<std::string> written;

    auto worker = [&] {
        for (;;) {
            const size_t i = next.fetch_add(1);
            if (i >= jobs.size())
                return;
            const art::Job& job = *jobs[i];
            timespec t0{}, t1{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
            try {
                art::Outputs outputs = job.make();
                for (const art::Output& out : outputs) {
                    const bundle::Resource* res = bundle::findResource(out.name);
                    if (!res)
                        throw std::runtime_error(out.name + " is not in the resource inventory");
                    const bool png = out.name.ends_with(".png");
                    const bool alpha =
                        res->family == bundle::Family::AlphaOver || res->family == bundle::Family::MaskBrush;
                    const gfx::BitmapRef bitmap = out.canvas.toBitmap(alpha);
                    auto result = gfx::writeImageFile(outDir + "/" + out.name, *bitmap,
                                                      png ? gfx::ImageType::PNG : gfx::ImageType::JPEG, kJpegQuality);
                    if (!result)
                        throw std::runtime_error(out.name + ": " + result.error().localizedDescription());
                    std::lock_guard guard(lock);
                    written.insert(out.name);
                }
            } catch (const std::exception& e) {
                std::lock_guard guard(lock);
                failures.push_back({job.label, e.what()});
            }
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
            if (timings) {
                const double ms = double(t1.tv_sec - t0.tv_sec) * 1e3 + double(t1.tv_nsec - t0.tv_nsec) / 1e6;
                std::lock_guard guard(lock);
                std::printf("%8.1f ms  %s\n", ms, job.label.c_str());
            }
        }
    };
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (std::thread& t : pool)
        t.join();

    for (const Failure& f : failures)
        std::fprintf(stderr, "make_bundle: %s failed: %s\n", f.label.c_str(), f.reason.c_str());
    if (!failures.empty())
        return 1;
    if (!only.empty()) {
        std::printf("make_bundle: wrote %zu files to %s\n", written.size(), outDir.c_str());
        return 0;
    }
    std::vector<std::string> missing;
    for (const bundle::Resource& r : bundle::resourceInventory())
        if (bundle::madeByBundleGenerator(r.family) && !written.count(r.name))
            missing.push_back(r.name);
    for (const std::string& m : missing)
        std::fprintf(stderr, "make_bundle: no generator made %s\n", m.c_str());
    if (!missing.empty())
        return 1;

    if (!stamp.empty()) {
        const std::string tmp = stamp + ".tmp";
        {
            std::ofstream s(tmp, std::ios::trunc);
            s << written.size() << " resources\n";
            if (!s.flush()) {
                std::fprintf(stderr, "make_bundle: cannot write %s\n", tmp.c_str());
                return 1;
            }
        }
        std::filesystem::rename(tmp, stamp, ec);
        if (ec) {
            std::fprintf(stderr, "make_bundle: cannot write %s: %s\n", stamp.c_str(), ec.message().c_str());
            return 1;
        }
    }
    std::printf("make_bundle: wrote %zu files to %s\n", written.size(), outDir.c_str());
    return 0;
}
