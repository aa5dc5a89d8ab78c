#include "services/AssetsLibrary.h"

#include "services/PhotoLibrary.h"

#include "graphics/ImageCodec.h"
#include "graphics/ImageMetadata.h"

#include "foundation/DispatchQueue.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

namespace svc {

namespace {

fnd::Error assetsError(int64_t code, std::string description, const std::optional<fnd::Error>& cause = std::nullopt)
{
    if (cause)
        description += ": " + cause->localizedDescription();
    return fnd::Error::make(std::string(AssetsLibrary::kErrorDomain), code, std::move(description));
}

fnd::Value sizeProperties(const gfx::ImageInfo& info)
{
    fnd::Value properties = fnd::Value::dictionary();
    properties.set(gfx::kImagePropertyPixelWidth, int64_t(info.width));
    properties.set(gfx::kImagePropertyPixelHeight, int64_t(info.height));
    return properties;
}

template <class T>
void answerOnMain(fnd::Result<T> result, std::function<void(const fnd::Result<T>&)> completion)
{
    if (!completion)
        return;
    auto shared = std::make_shared<fnd::Result<T>>(std::move(result));
    fnd::RunLoop::main().post([shared, completion = std::move(completion)] { completion(*shared); });
}

}  // namespace

AssetsLibrary::AssetsLibrary() : AssetsLibrary(PhotoLibrary::rootPath()) {}

AssetsLibrary::AssetsLibrary(std::string root) : root_(std::move(root)) {}

fnd::Result<std::shared_ptr<Asset>> AssetsLibrary::readAsset(const fnd::URL& url) const
{
    std::optional<std::string> path = url.filePath();
    if (!path)
        return assetsError(DataUnavailableError, "not a file URL of this machine: " + url.absoluteString());
    fnd::Result<std::string> inside = PhotoLibrary::resolvedPathInside(root_, *path);
    if (!inside)
        return assetsError(DataUnavailableError, "no picture at " + url.absoluteString(), inside.error());
    fnd::Result<fnd::Data> bytes = fnd::FileManager::readFile(*inside);
    if (!bytes)
        return assetsError(DataUnavailableError, "cannot read " + *inside, bytes.error());

    fnd::Result<gfx::ImageInfo> info = gfx::readImageInfo(*bytes);
    if (!info)
        return assetsError(DataUnavailableError, "not a picture: " + *inside, info.error());
    fnd::Value metadata;
    if (info->type == gfx::ImageType::JPEG) {
        fnd::Result<fnd::Value> read = gfx::ImageMetadata::read(*bytes);
        if (!read)
            return assetsError(DataUnavailableError, "unreadable metadata in " + *inside, read.error());
        metadata = std::move(*read);
    } else {
        metadata = sizeProperties(*info);
    }
    return std::make_shared<Asset>(
        AssetRepresentation(url, fnd::Paths::lastPathComponent(*inside), std::move(metadata)));
}

void AssetsLibrary::assetForURL(const fnd::URL& url, ResultBlock resultBlock, FailureBlock failureBlock) const
{
    fnd::DispatchQueue::global()->async(
        [library = *this, url, resultBlock = std::move(resultBlock), failureBlock = std::move(failureBlock)]() mutable {
            answerOnMain<std::shared_ptr<Asset>>(
                library.readAsset(url),
                [resultBlock = std::move(resultBlock), failureBlock = std::move(failureBlock)](const auto& result) {
                    if (result && resultBlock)
                        resultBlock(*result);
                    else if (!result && failureBlock)
                        failureBlock(result.error());
                });
        });
}

fnd::Result<fnd::URL> AssetsLibrary::writeImage(const gfx::Bitmap& image, const fnd::Value& metadata) const
{
    fnd::Result<fnd::Data> jpeg = gfx::encodeJPEG(image, 1.0f);
    if (!jpeg)
        return assetsError(WriteInvalidDataError, "cannot encode the picture", jpeg.error());
    if (metadata.isDictionary()) {
        jpeg = gfx::ImageMetadata::write(*jpeg, metadata);
        if (!jpeg)
            return assetsError(WriteInvalidDataError, "cannot write the picture's metadata", jpeg.error());
    }
    if (auto folder = fnd::FileManager::createDirectory(root_); !folder)
        return assetsError(WriteFailedError, "no photo library folder", folder.error());
    fnd::Result<std::string> path = fnd::FileManager::writeNumberedFile(root_, "IMG_", ".jpg", *jpeg);
    if (!path) {
        bool full = path.error().code == fnd::FileManager::WriteOutOfSpaceError;
        return assetsError(full ? WriteDiskSpaceError : WriteFailedError, "cannot save to the photo library",
                           path.error());
    }
    return fnd::URL::fileURLWithPath(*path);
}

void AssetsLibrary::removeUnfinishedSaves() const { fnd::FileManager::removeDeadWritersTemporaries(root_); }

void AssetsLibrary::writeImageToSavedPhotosAlbum(gfx::BitmapRef image, fnd::Value metadata,
                                                 WriteCompletionBlock completionBlock) const
{
    fnd::DispatchQueue::global()->async([library = *this, image = std::move(image), metadata = std::move(metadata),
                                         completionBlock = std::move(completionBlock)]() mutable {
        fnd::Result<fnd::URL> result =
            image ? library.writeImage(*image, metadata) : assetsError(WriteInvalidDataError, "no picture to save");
        answerOnMain(std::move(result), std::move(completionBlock));
    });
}

void imageWriteToSavedPhotosAlbum(gfx::ImageRef image, AssetsLibrary::WriteCompletionBlock completion)
{
    AssetsLibrary().writeImageToSavedPhotosAlbum(image ? image->uprightBitmap() : nullptr, fnd::Value(),
                                                 std::move(completion));
}

}  // namespace svc
