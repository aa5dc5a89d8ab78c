#include "thumbnails/ContactSheet.h"

#include "thumbnails/Thumbnail.h"

#include "graphics/ImageCodec.h"

#include <algorithm>
#include <cstdint>

namespace thumbs {

namespace {

constexpr int kMostColumns = 12;

}  // namespace

std::optional<std::string> writeContactSheet(const std::vector<std::string>& thumbnailPaths,
                                             const std::string& sheetPath)
{
    if (thumbnailPaths.empty())
        return "no thumbnails to lay out";
    const size_t columns = std::min(thumbnailPaths.size(), size_t(kMostColumns));
    const size_t rows = (thumbnailPaths.size() + columns - 1) / columns;
    const int width = int(columns) * kThumbnailWidth;
    const size_t sheetRowBytes = size_t(width) * 4;
    // White, opaque.
    std::vector<uint8_t> sheet(sheetRowBytes * rows * kThumbnailHeight, 255);
    for (size_t i = 0; i < thumbnailPaths.size(); ++i) {
        const auto decoded = gfx::decodeImageFile(thumbnailPaths[i]);
        if (!decoded)
            return thumbnailPaths[i] + ": " + decoded.error().localizedDescription();
        const gfx::Bitmap& thumbnail = *decoded->bitmap;
        if (thumbnail.width() != kThumbnailWidth || thumbnail.height() != kThumbnailHeight)
            return thumbnailPaths[i] + " is " + std::to_string(thumbnail.width()) + " x " +
                std::to_string(thumbnail.height()) + " pixels, not the thumbnail size";
        const size_t x0 = (i % columns) * kThumbnailWidth, y0 = (i / columns) * kThumbnailHeight;
        thumbnail.copyPixels(sheet.data() + y0 * sheetRowBytes + x0 * 4, sheetRowBytes,
                             gfx::AlphaInfo::PremultipliedFirst);
    }
    auto bitmap =
        gfx::Bitmap::create(width, int(rows) * kThumbnailHeight, gfx::AlphaInfo::PremultipliedFirst, std::move(sheet));
    if (!bitmap)
        return bitmap.error().localizedDescription();
    const auto written = gfx::writeImageFile(sheetPath, *bitmap.value(), gfx::ImageType::PNG);
    if (!written)
        return written.error().localizedDescription();
    return std::nullopt;
}

}  // namespace thumbs
