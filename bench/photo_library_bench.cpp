// bench-deps: svc graphics foundation
// The photo library's two costs a user waits for when the chooser opens:
// scanning the pictures folder (200 pictures, warm cache: the folder walk and
// the first bytes of every file) and one 150-pixel grid thumbnail of a
// 5-megapixel (2592 x 1936) camera-sized JPEG made from a mate-backgrounds
// photograph. Goals, one core: the scan under 20 ms, a thumbnail under 15 ms.
#include "services/PhotoGridViewController.h"
#include "services/PhotoLibrary.h"

#include "graphics/Image.h"
#include "graphics/ImageCodec.h"
#include "graphics/Resample.h"

#include "foundation/FileManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kWidth = 2592, kHeight = 1936;

// A fresh folder for the run's files, removed when the program ends.
std::string benchFolder(const char* name)
{
    struct Folders {
        std::vector<std::string> paths;
        ~Folders()
        {
            std::error_code ignored;
            for (const std::string& path : paths)
                std::filesystem::remove_all(path, ignored);
        }
    };
    static Folders folders;
    std::string pattern = std::filesystem::temp_directory_path().string() + "/kestrova-bench-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    folders.paths.push_back(pattern);
    return pattern;
}

// The photograph at camera size, as a JPEG of quality 0.9; empty without the package.
const fnd::Data& cameraSizedPhoto()
{
    static const fnd::Data bytes = [] {
        for (const char* path :
             {"/usr/share/backgrounds/mate/nature/Aqua.jpg", "/usr/share/backgrounds/mate/nature/LadyBird.jpg"}) {
            if (auto decoded = gfx::decodeImageFile(path))
                if (gfx::BitmapRef resized = gfx::resampleArea(*decoded->bitmap, kWidth, kHeight))
                    if (auto jpeg = gfx::encodeJPEG(*resized, 0.9f))
                        return *jpeg;
        }
        return fnd::Data();
    }();
    return bytes;
}

void BM_ScanLibraryOf200Pictures(benchmark::State& state)
{
    static const std::string root = [] {
        std::string folder = benchFolder("scan");
        // Small real JPEGs: the scan reads only their first bytes, so their size does not matter.
        std::vector<uint8_t> pixels(64 * 48 * 4, 0x80);
        fnd::Data jpeg =
            gfx::encodeJPEG(*gfx::Bitmap::create(64, 48, gfx::AlphaInfo::NoneSkipFirst, pixels).value(), 0.9f).value();
        for (int album = 0; album < 4; ++album) {
            std::string dir = folder + (album ? "/album" + std::to_string(album) : "");
            (void)fnd::FileManager::createDirectory(dir);
            for (int i = 0; i < 50; ++i)
                (void)fnd::FileManager::writeFile(dir + "/IMG_" + std::to_string(i) + ".jpg", jpeg);
        }
        return folder;
    }();
    for (auto _ : state) {
        auto albums = svc::PhotoLibrary::scan(root);
        benchmark::DoNotOptimize(albums);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_ScanLibraryOf200Pictures)->Unit(benchmark::kMillisecond);

void BM_GridThumbnailOfACameraPhoto(benchmark::State& state)
{
    if (cameraSizedPhoto().empty()) {
        state.SkipWithError("no mate-backgrounds photograph (Debian package mate-backgrounds)");
        return;
    }
    static const std::string path = [] {
        std::string file = benchFolder("thumb") + "/photo.jpg";
        (void)fnd::FileManager::writeFile(file, cameraSizedPhoto());
        return file;
    }();
    for (auto _ : state) {
        gfx::ImageRef thumbnail =
            gfx::Image::thumbnailFromFile(path, svc::PhotoGridViewController::kThumbnailPixelSize);
        benchmark::DoNotOptimize(thumbnail);
    }
}
BENCHMARK(BM_GridThumbnailOfACameraPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
