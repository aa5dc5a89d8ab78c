#include "ShareManager/DocumentsExport.h"

#include "ImageEditorViewController/UIImage+VUZOptimizations.h"
#include "services/NumberedFileName.h"

#include "graphics/ImageCodec.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <ctime>
#include <unistd.h>

namespace {

std::string yymmdd(fnd::Date date)
{
    const std::time_t seconds = std::time_t(date.timeIntervalSince1970());
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%02d%02d%02d", utc.tm_year % 100, utc.tm_mon + 1, utc.tm_mday);
    return text;
}

fnd::Error exportError(const std::string& description)
{
    return fnd::Error::make("KestrovaShareErrorDomain", 1, description);
}

}  // namespace

fnd::Result<std::string> writeImageToDocuments(const gfx::Image& image, const fnd::Value& metadata, fnd::Date now)
{
    const std::string folder = fnd::Paths::documentsDirectory();
    FND_TRY(fnd::FileManager::createDirectory(folder));
    // An exclusive claim: saves at once never meet on one name, and nothing there is touched.
    const std::string path = FND_TRY(svc::claimNumberedFileName(folder, "IMG_" + yymmdd(now) + "_", ".jpg"));
    const gfx::BitmapRef bitmap = image.uprightBitmap();
    bool written = false;
    if (bitmap && metadata.isDictionary())
        written = UIImageVUZOptimizations::writeCGImage(bitmap, path, gfx::kTypeJPEG, metadata);
    else if (bitmap)
        written = gfx::writeImageFile(path, *bitmap, gfx::ImageType::JPEG, 0.95f).ok();
    if (!written) {
        // The claimed name is free again.
        ::unlink(path.c_str());
        return exportError("cannot write the image to " + path);
    }
    return path;
}
