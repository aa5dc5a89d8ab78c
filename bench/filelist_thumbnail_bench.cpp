// bench-deps: FileListWPreview graphics foundation
// The Documents list's thumbnail path for one file: the size check from the
// header, the reduced decode whose shorter side still covers 90 pixels, and
// the 90 x 90 centred crop. The file is a 4000 x 3000 JPEG made from
// Debian's mate-backgrounds "Wood" photograph (a real photo decodes slower
// than a flat picture); without it the benchmark is skipped.

#include "FileListWPreview/VTImageLoader.h"
#include "FileListWPreview/VTImageManipulatingUtils.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include "graphics/ImageCodec.h"
#include "graphics/Resample.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* kPhotoPath = "/usr/share/backgrounds/mate/nature/Wood.jpg";

// The 4000 x 3000 JPEG in the temporary folder, or empty without the photograph.
const std::string& photoFile()
{
    static const std::string path = []() -> std::string {
        auto decoded = gfx::decodeImageFile(kPhotoPath);
        if (!decoded.ok())
            return {};
        auto jpeg = gfx::encodeJPEG(*gfx::resampleArea(*decoded.value().bitmap, 4000, 3000), 0.9f);
        std::string file = fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(), "thumb_bench.jpg");
        fnd::FileManager::createDirectory(fnd::Paths::temporaryDirectory());
        if (!jpeg || !fnd::FileManager::writeFileAtomically(file, std::span<const uint8_t>(*jpeg)))
            return {};
        return file;
    }();
    return path;
}

void BM_ThumbnailOf4000x3000JPEG(benchmark::State& state)
{
    const std::string& file = photoFile();
    if (file.empty()) {
        state.SkipWithError("mate-backgrounds' Wood.jpg is not installed");
        return;
    }
    for (auto _ : state) {
        auto reduced = VTImageLoader::decodeThumbnail(file, VTImageLoader::kThumbnailCoverPoints);
        auto thumbnail = VTImageManipulatingUtils::getCroppedImageFromImage(reduced, {90, 90}, 0);
        if (!thumbnail) {
            state.SkipWithError("no thumbnail");
            return;
        }
        benchmark::DoNotOptimize(thumbnail);
    }
}
BENCHMARK(BM_ThumbnailOf4000x3000JPEG)->Unit(benchmark::kMillisecond);

}  // namespace
