#include "services/CameraShot.h"

#include "graphics/Image.h"
#include "graphics/ImageMetadata.h"

#include <ctime>

namespace svc {

namespace {

// EXIF's "2012:06:30 14:05:09", in local time as a camera's clock is.
std::string exifDateTime(fnd::Date date)
{
    time_t seconds = time_t(date.timeIntervalSince1970());
    tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
    return text;
}

}  // namespace

ImagePickerInfo cameraShotInfo(const gfx::BitmapRef& frame, const CaptureDevice& device, fnd::Date takenAt)
{
    const std::string when = exifDateTime(takenAt);
    fnd::Value tiff = fnd::Value::dictionary({{std::string(gfx::kImagePropertyTIFFOrientation), 1},
                                              {std::string(gfx::kImagePropertyTIFFDateTime), when},
                                              {std::string(gfx::kImagePropertyTIFFMake), device.cardName},
                                              {std::string(gfx::kImagePropertyTIFFModel), device.cardName}});
    fnd::Value exif = fnd::Value::dictionary(
        {{std::string(gfx::kImagePropertyExifDateTimeOriginal), when},
         {std::string(gfx::kImagePropertyExifPixelXDimension), int64_t(frame ? frame->width() : 0)},
         {std::string(gfx::kImagePropertyExifPixelYDimension), int64_t(frame ? frame->height() : 0)}});
    ImagePickerInfo info;
    info.originalImage = frame ? gfx::Image::make(frame) : nullptr;
    info.mediaMetadata = fnd::Value::dictionary({{std::string(gfx::kImagePropertyOrientation), 1},
                                                 {std::string(gfx::kImagePropertyTIFFDictionary), tiff},
                                                 {std::string(gfx::kImagePropertyExifDictionary), exif}});
    return info;
}

}  // namespace svc
