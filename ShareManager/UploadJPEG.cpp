#include "ShareManager/UploadJPEG.h"

#include "graphics/ImageCodec.h"
#include "graphics/UIImage+VUZOptimizations.h"

#include "foundation/Log.h"

std::optional<fnd::Data> shareJPEGData(const gfx::Image& image, const fnd::Value& metadata, float quality)
{
    const gfx::BitmapRef upright = image.uprightBitmap();
    fnd::Data withMetadata;
    if (metadata.isDictionary() &&
        UIImageVUZOptimizations::writeCGImage(upright, withMetadata, gfx::kTypeJPEG, metadata))
        return withMetadata;
    fnd::Result<fnd::Data> plain = gfx::encodeJPEG(*upright, quality);
    if (!plain) {
        fnd::log("the shared image could not be encoded: " + plain.error().localizedDescription());
        return std::nullopt;
    }
    return std::move(plain.value());
}
