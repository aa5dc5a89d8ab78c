#pragma once

#include "services/Asset.h"

#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include "foundation/Error.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace svc {

// The platform's assets library over the photo library folder: pictures
// are found by their file URLs, and saved photos are new JPEG files in the
// folder. Reference URLs come from outside (a picker reply, a saved state):
// one that leads out of the library, by ".." or by a link, is refused before
// any file is opened.
class AssetsLibrary {
public:
    static constexpr std::string_view kErrorDomain = "ALAssetsLibraryErrorDomain";
    enum ErrorCode : int64_t {
        WriteFailedError = -3301,
        WriteInvalidDataError = -3303,
        WriteDiskSpaceError = -3306,
        DataUnavailableError = -3310,
    };

    using ResultBlock = std::function<void(std::shared_ptr<Asset>)>;
    using FailureBlock = std::function<void(const fnd::Error&)>;
    // The new file's URL, or why nothing was saved.
    using WriteCompletionBlock = std::function<void(const fnd::Result<fnd::URL>&)>;

    // The library at PhotoLibrary::rootPath(), or at another folder.
    AssetsLibrary();
    explicit AssetsLibrary(std::string root);

    const std::string& rootPath() const { return root_; }

    // Reads the picture off the main thread; the result or the failure comes
    // on a later turn of the main run loop, never inside this call.
    void assetForURL(const fnd::URL& url, ResultBlock resultBlock, FailureBlock failureBlock) const;

    // Writes `image` as stored (its orientation, if any, is what `metadata`
    // says) to a new "IMG_<n>.jpg" in the library folder, with the metadata
    // written into it. The name appears only with the whole picture (see
    // fnd::FileManager::writeNumberedFile), and an existing file is never
    // replaced. The completion runs on the main run loop.
    void writeImageToSavedPhotosAlbum(gfx::BitmapRef image, fnd::Value metadata,
                                      WriteCompletionBlock completionBlock) const;

    // The saving work itself, on the calling thread.
    fnd::Result<fnd::URL> writeImage(const gfx::Bitmap& image, const fnd::Value& metadata) const;
    fnd::Result<std::shared_ptr<Asset>> readAsset(const fnd::URL& url) const;

    // Removes what saves cut short by a crash left in the library folder
    // (hidden temporaries, never listed); the application calls it at start.
    void removeUnfinishedSaves() const;

private:
    std::string root_;
};

// The plain album save: the picture upright, without metadata, to the
// library folder; the completion (optional) runs on the main run loop.
void imageWriteToSavedPhotosAlbum(gfx::ImageRef image, AssetsLibrary::WriteCompletionBlock completion = {});

}  // namespace svc
