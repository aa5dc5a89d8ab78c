#include "PostProcess/WorkingPhotoFile.h"

#include "graphics/Orientation.h"
#include "graphics/Resample.h"
#include "graphics/UIImage+VUZOptimizations.h"

#include "foundation/FileManager.h"

#include <algorithm>

namespace {

fnd::Error unreadable(const std::string& path, const fnd::Error& why)
{
    return fnd::Error::make(std::string(kWorkingPhotoErrorDomain), WorkingPhotoUnreadableError,
                            path + ": " + why.localizedDescription());
}

int wholePixels(float side) { return std::max(1, int(side)); }

}  // namespace

fnd::Result<void> checkWorkingPhotoSize(const gfx::ImageInfo& info, const std::string& path, int loadingLimit)
{
    if (std::max(info.width, info.height) >= loadingLimit)
        return fnd::Error::make(std::string(kWorkingPhotoErrorDomain), WorkingPhotoTooLargeError,
                                path + ": " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                                    " pixels, the limit is " + std::to_string(loadingLimit));
    return {};
}

fnd::Result<gfx::ImageRef> loadWorkingPhotoFile(const std::string& path, int loadingLimit, int workingMaximum)
{
    const fnd::Result<fnd::Data> bytes = fnd::FileManager::readFile(path);
    if (!bytes)
        return unreadable(path, bytes.error());
    return loadWorkingPhoto(*bytes, path, loadingLimit, workingMaximum);
}

fnd::Result<gfx::ImageRef> loadWorkingPhoto(std::span<const uint8_t> bytes, const std::string& path, int loadingLimit,
                                            int workingMaximum)
{
    // The header first, so that a photo too large for the device is refused
    // without decoding it.
    const fnd::Result<gfx::ImageInfo> info = gfx::readImageInfo(bytes);
    if (!info)
        return unreadable(path, info.error());
    FND_TRY(checkWorkingPhotoSize(*info, path, loadingLimit));

    const int target = std::min(std::max(info->width, info->height), workingMaximum);
    const fnd::Result<gfx::DecodedImage> decoded = gfx::decodeImageCovering(bytes, target);
    if (!decoded)
        return unreadable(path, decoded.error());
    // The size comes from the stored one, not the reduced decode's rounded-up
    // sides, so the working image is the size a whole decode gave it.
    const gfx::Size fitted =
        UIImageVUZOptimizations::scaledSize(info->width, info->height, float(target), float(target));
    const int width = wholePixels(fitted.width), height = wholePixels(fitted.height);
    gfx::BitmapRef bitmap = decoded->bitmap;
    if (bitmap->width() != width || bitmap->height() != height)
        bitmap = gfx::resampleArea(*bitmap, width, height);
    if (bitmap)
        bitmap = gfx::applyOrientation(bitmap, decoded->orientation);
    if (!bitmap)
        return fnd::Error::make(std::string(kWorkingPhotoErrorDomain), WorkingPhotoUnreadableError,
                                path + ": out of memory for a " + std::to_string(width) + " x " +
                                    std::to_string(height) + " picture");
    return gfx::Image::make(bitmap, 1, gfx::Orientation::Up);
}
