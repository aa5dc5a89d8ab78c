#pragma once

#include "graphics/Image.h"

#include "foundation/URL.h"
#include "foundation/Value.h"

#include <optional>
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
    // The picture with its orientation; null when the chosen file could not
    // be decoded (the caller then says it cannot open the image).
    gfx::ImageRef originalImage;
    // The library file picked ("file://..."); none for a camera shot.
    std::optional<fnd::URL> referenceURL;
    // The image-file properties of a camera shot; null for a library pick.
    fnd::Value mediaMetadata;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // Both optional: without an answer the picker dismisses itself.
    virtual void imagePickerController(ImagePickerController& picker, const ImagePickerInfo& info);
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

}  // namespace svc
