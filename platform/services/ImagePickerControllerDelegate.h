#pragma once

#include "graphics/Image.h"

#include "foundation/URL.h"
#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace svc {

class ImagePickerController;

// The keys the platform's picker reply is known by; the reply itself is an
// ImagePickerInfo, since a dictionary value cannot hold an image.
inline constexpr std::string_view kImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";
inline constexpr std::string_view kImagePickerControllerReferenceURL = "UIImagePickerControllerReferenceURL";
inline constexpr std::string_view kImagePickerControllerMediaMetadata = "UIImagePickerControllerMediaMetadata";

// What a pick hands the delegate.
struct ImagePickerInfo {
    // The picture with its orientation (a camera shot); null for a library
    // pick, whose pixels the delegate decodes from originalImageFile.
    gfx::ImageRef originalImage;
    // A library pick's file, inside the library. Not decoded by the picker:
    // a photo may hold many times the pixels the delegate works with, and
    // the delegate can decode it at the size it needs, off the main thread,
    // behind its own waiting view. Empty for a camera shot and when the
    // picked file is no longer inside the library (the caller then says it
    // cannot open the image).
    std::string originalImageFile;
    // The library file picked ("file://..."); none for a camera shot.
    std::optional<fnd::URL> referenceURL;
    // The image-file properties of a camera shot; null for a library pick.
    fnd::Value mediaMetadata;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // Both optional: without an answer the picker dismisses itself, from
    // its popover or its modal presentation (ImagePickerController::dismissAnimated).
    virtual void imagePickerController(ImagePickerController& picker, const ImagePickerInfo& info);
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

}  // namespace svc
