// Feeds arbitrary bytes to the graphics layer's image reading: type sniffing,
// the header (size, orientation), the whole decode, a thumbnail and the JPEG
// metadata. Beyond "no crash, no undefined behaviour": a decoded picture has
// a header that reads alone, and the size it gives, within the decode limit.
// The corpus holds a seed of every type, run-length BMPs (RLE8 and RLE4) and a
// GIF without its last block terminator and trailer among them.

#include "FuzzSupport.h"

#include "graphics/Bitmap.h"
#include "graphics/ImageCodec.h"
#include "graphics/ImageMetadata.h"

#include <cstdint>

using fuzzing::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::silenceLog();
    // Small pictures are enough to reach every path; a header claiming
    // millions of pixels would only spend the time share on memory.
    gfx::setMaxPixelCount(4'000'000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    gfx::detectImageType(bytes);
    gfx::readJPEGExifOrientation(bytes);
    auto info = gfx::readImageInfo(bytes);
    auto decoded = gfx::decodeImage(bytes);
    if (decoded) {
        const gfx::Bitmap& bitmap = *decoded->bitmap;
        check(uint64_t(bitmap.width()) * uint64_t(bitmap.height()) <= gfx::maxPixelCount(), "within the limit");
        check(info.ok(), "a decoded picture has a readable header");
        check(bitmap.width() == info->width && bitmap.height() == info->height, "the header's size");
    }
    gfx::decodeThumbnail(bytes, 64);
    if (gfx::detectImageType(bytes) == gfx::ImageType::JPEG) {
        const fnd::Data jpeg(bytes.begin(), bytes.end());
        if (auto properties = gfx::ImageMetadata::read(jpeg))
            gfx::ImageMetadata::write(jpeg, *properties);
    }
    return 0;
}
