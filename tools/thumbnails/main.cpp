// make_thumbnails: the effect browser's thumbnails. Every catalogue entry
// that is not a frame is run with its default parameters on a generated
// reference scene, and the result, scaled down, is written as
// "<name, blanks as _>.jpg" into the bundle folder. The effects read their
// textures from that folder, so make_bundle runs first.
//
// A run of every entry also writes "big_preview.png", the 800 x 600 reference
// scene from which the editor renders a preset's stored picture.
//
// Usage: make_thumbnails <bundle-folder> [--into <folder>] [--only <text>] [--jobs <n>]
//                        [--stamp <file>] [--scene <file.png>] [--sheet <file.png>] [--timings]
// --into writes the thumbnails elsewhere; --only makes the entries whose
// name contains the text; --jobs sets the number of worker processes;
// --scene writes the reference scene and --sheet all thumbnails made on one
// picture, for looking at them; --timings prints each entry's wall time.
//
// Two runs give identical files: the scene is drawn in code and the C
// library's random generators are seeded before every entry. Each file is
// written atomically; the stamp only when every entry's thumbnail was made.
// Running every entry is also an end-to-end run of the catalogue at build
// time: an entry that fails or crashes fails the program.

#include "thumbnails/ContactSheet.h"
#include "thumbnails/ReferenceScene.h"
#include "thumbnails/Thumbnail.h"
#include "thumbnails/WorkerProcesses.h"

#include "bundle/ResourceInventory.h"

#include "foundation/FileManager.h"
#include "graphics/ImageCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    std::string bundleDir, outDir, only, stamp, scenePath, sheetPath;
    int jobs = 0;
    bool timings = false;
};

// The photograph a preset's picture starts from: 4:3, as a camera's.
constexpr const char* kPresetSceneName = "big_preview.png";
constexpr int kPresetSceneWidth = 800;
constexpr int kPresetSceneHeight = 600;

bool writeScene(const std::string& path, int width, int height)
{
    const gfx::ImageRef scene = thumbs::makeReferenceScene(width, height);
    const auto written = gfx::writeImageFile(path, *scene->bitmap(), gfx::ImageType::PNG);
    if (!written)
        std::fprintf(stderr, "make_thumbnails: %s\n", written.error().localizedDescription().c_str());
    return bool(written);
}

constexpr const char* kUsage =
    "usage: make_thumbnails <bundle-folder> [--into <folder>] [--only <text>] [--jobs <n>]\n"
    "                       [--stamp <file>] [--scene <file.png>] [--sheet <file.png>] [--timings]\n";

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--into" && hasValue)
            options.outDir = argv[++i];
        else if (arg == "--only" && hasValue)
            options.only = argv[++i];
        else if (arg == "--jobs" && hasValue)
            options.jobs = std::atoi(argv[++i]);
        else if (arg == "--stamp" && hasValue)
            options.stamp = argv[++i];
        else if (arg == "--scene" && hasValue)
            options.scenePath = argv[++i];
        else if (arg == "--sheet" && hasValue)
            options.sheetPath = argv[++i];
        else if (arg == "--timings")
            options.timings = true;
        else if (!arg.empty() && arg[0] != '-' && options.bundleDir.empty())
            options.bundleDir = arg;
        else
            return false;
    }
    if (options.outDir.empty())
        options.outDir = options.bundleDir;
    return !options.bundleDir.empty() && options.jobs >= 0;
}

// The thumbnails share the bundle folder with the inventory's images: an
// entry whose thumbnail took an image's name would overwrite it.
bool overwritesNoBundleImage(const std::vector<thumbs::ThumbnailEntry>& entries)
{
    bool clear = true;
    for (const thumbs::ThumbnailEntry& e : entries)
        if (bundle::findResource(e.fileName)) {
            std::fprintf(stderr,
                         "make_thumbnails: the thumbnail of \"%s\" would overwrite the bundle's image %s; "
                         "the entry needs another name\n",
                         e.name.c_str(), e.fileName.c_str());
            clear = false;
        }
    return clear;
}

// An effect whose texture is missing logs it and leaves the picture as it
// is, which would make a thumbnail that shows no effect.
bool bundleIsComplete(const std::string& bundleDir)
{
    std::vector<std::string> missing;
    for (const bundle::Resource& r : bundle::resourceInventory())
        if (bundle::madeByBundleGenerator(r.family) && !std::filesystem::is_regular_file(bundleDir + "/" + r.name))
            missing.push_back(r.name);
    if (missing.empty())
        return true;
    std::fprintf(stderr, "make_thumbnails: %s lacks %zu of the bundle's images (%s first); make_bundle makes them\n",
                 bundleDir.c_str(), missing.size(), missing.front().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::vector<thumbs::ThumbnailEntry> all = thumbs::thumbnailEntries();
    if (!overwritesNoBundleImage(all) || !bundleIsComplete(options.bundleDir))
        return 1;
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    if (ec) {
        std::fprintf(stderr, "make_thumbnails: cannot create %s: %s\n", options.outDir.c_str(), ec.message().c_str());
        return 1;
    }
    if (!options.stamp.empty())
        std::filesystem::remove(options.stamp, ec);

    if (!options.scenePath.empty() && !writeScene(options.scenePath, thumbs::kSceneWidth, thumbs::kSceneHeight))
        return 1;

    // The effects find their textures only through the given bundle folder.
    unsetenv("KESTROVA_RESOURCES");
    thumbs::ThumbnailPlan plan;
    plan.bundleDir = options.bundleDir;
    plan.outDir = options.outDir;
    plan.timings = options.timings;
    plan.processes = options.jobs > 0 ? options.jobs : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::copy_if(all.begin(), all.end(), std::back_inserter(plan.entries),
                 [&](const thumbs::ThumbnailEntry& e) { return e.name.find(options.only) != std::string::npos; });
    if (plan.entries.empty()) {
        std::fprintf(stderr, "make_thumbnails: no entry's name contains \"%s\"\n", options.only.c_str());
        return 1;
    }
    if (!thumbs::makeThumbnails(plan)) {
        std::fprintf(stderr, "make_thumbnails: not every thumbnail was made\n");
        return 1;
    }

    if (!options.sheetPath.empty()) {
        std::vector<std::string> paths;
        for (const thumbs::ThumbnailEntry& e : plan.entries)
            paths.push_back(options.outDir + "/" + e.fileName);
        if (const auto failure = thumbs::writeContactSheet(paths, options.sheetPath)) {
            std::fprintf(stderr, "make_thumbnails: no contact sheet: %s\n", failure->c_str());
            return 1;
        }
    }
    // The bundle's own run (every entry) makes the presets' scene too.
    const bool wholeBundle = plan.entries.size() == all.size();
    if (wholeBundle && !writeScene(options.outDir + "/" + kPresetSceneName, kPresetSceneWidth, kPresetSceneHeight))
        return 1;
    if (!options.stamp.empty() && wholeBundle) {
        const auto written =
            fnd::FileManager::writeFileAtomically(options.stamp, std::to_string(all.size()) + " thumbnails\n");
        if (!written) {
            std::fprintf(stderr, "make_thumbnails: %s\n", written.error().localizedDescription().c_str());
            return 1;
        }
    }
    std::printf("make_thumbnails: wrote %zu thumbnails to %s\n", plan.entries.size(), options.outDir.c_str());
    return 0;
}
