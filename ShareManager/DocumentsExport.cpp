#include "ShareManager/DocumentsExport.h"

#include "ImageEditorViewController/UIImage+VUZOptimizations.h"

#include "graphics/ImageCodec.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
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

// Takes the first free name by creating its file exclusively: two saves can
// never pick the same one, and nothing that exists is touched.
fnd::Result<std::string> claimFreeName(const std::string& base)
{
    for (int n = 1;; ++n) {
        const std::string path = base + std::to_string(n) + ".jpg";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return exportError("cannot create " + path + ": " + std::strerror(errno));
    }
}

}  // namespace

fnd::Result<std::string> writeImageToDocuments(const gfx::Image& image, const fnd::Value& metadata, fnd::Date now)
{
    const std::string folder = fnd::Paths::documentsDirectory();
    FND_TRY(fnd::FileManager::createDirectory(folder));
    const std::string path =
        FND_TRY(claimFreeName(fnd::Paths::appendingPathComponent(folder, "IMG_" + yymmdd(now) + "_")));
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
