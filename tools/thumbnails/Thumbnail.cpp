#include "thumbnails/Thumbnail.h"

#include "PostProcess/PostProcessCatalogue.h"

#include "graphics/ImageCodec.h"
#include "graphics/Resample.h"

#include <cstdlib>

namespace thumbs {

namespace {

// At 0.9 and above the encoder keeps full colour resolution, which thin
// contours and coloured strokes need at this size.
constexpr float kJpegQuality = 0.9f;

}  // namespace

std::vector<ThumbnailEntry> thumbnailEntries()
{
    const std::vector<std::string> files = PostProcessCatalogue::effectThumbnailFileNames();
    std::vector<ThumbnailEntry> entries;
    const auto rows = PostProcessCatalogue::rows();
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k].form != PostProcessCatalogueForm::Frame)
            entries.push_back({int(k), std::string(rows[k].name), files.at(entries.size())});
    return entries;
}

std::optional<std::string> makeThumbnail(const ThumbnailEntry& entry, const gfx::ImageRef& scene,
                                         const std::string& path)
{
    const PostProcessCatalogueRow& row = PostProcessCatalogue::rows()[size_t(entry.index)];
    auto effect = PostProcessCatalogue::makeEffect(row, nullptr, entry.index);
    if (!effect)
        return effect.error().localizedDescription();
    // The browser finds the thumbnail under the effect's own file name.
    const std::string looksUp = effect.value()->get_preview_image_file_name() + ".jpg";
    if (looksUp != entry.fileName)
        return "the effect looks its thumbnail up as " + looksUp + ", not " + entry.fileName;

    std::srand(1);
    srandom(1);
    const PostProcessRunOutcome outcome = PostProcessCatalogue::run(effect.value(), scene, false);
    if (!outcome.image)
        return "no result: " + outcome.failure;
    const gfx::BitmapRef thumbnail = gfx::resampleArea(*outcome.image->bitmap(), kThumbnailWidth, kThumbnailHeight);
    if (!thumbnail)
        return "the result could not be scaled down";
    const auto written = gfx::writeImageFile(path, *thumbnail, gfx::ImageType::JPEG, kJpegQuality);
    if (!written)
        return written.error().localizedDescription();
    return std::nullopt;
}

}  // namespace thumbs
