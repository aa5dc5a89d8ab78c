#include "ShareManager/DocumentsExport.h"

#include "services/AssetsLibrary.h"

#include "graphics/ImageCodec.h"
#include "graphics/UIImage+VUZOptimizations.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <ctime>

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
    const gfx::BitmapRef bitmap = image.uprightBitmap();
    fnd::Data jpeg;
    bool encoded = false;
    if (bitmap && metadata.isDictionary()) {
        encoded = UIImageVUZOptimizations::writeCGImage(bitmap, jpeg, gfx::kTypeJPEG, metadata);
    } else if (bitmap) {
        fnd::Result<fnd::Data> plain = gfx::encodeJPEG(*bitmap, 0.95f);
        encoded = plain.ok();
        if (encoded)
            jpeg = std::move(*plain);
    }
    if (!encoded)
        return exportError("cannot encode the image for the documents folder");

    const std::string folder = fnd::Paths::documentsDirectory();
    FND_TRY(fnd::FileManager::createDirectory(folder));
    return fnd::FileManager::writeNumberedFile(folder, "IMG_" + yymmdd(now) + "_", ".jpg", jpeg);
}

void removeUnfinishedSaves()
{
    fnd::FileManager::removeDeadWritersTemporaries(fnd::Paths::documentsDirectory());
    svc::AssetsLibrary().removeUnfinishedSaves();
}
