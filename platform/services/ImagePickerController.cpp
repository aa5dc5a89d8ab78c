#include "services/ImagePickerController.h"

#include "services/CaptureDevice.h"

namespace svc {

ImagePickerController::ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(SourceType source)
{
    switch (source) {
    case SourceType::PhotoLibrary:
    case SourceType::SavedPhotosAlbum: return true;
    case SourceType::Camera: return preferredCaptureDevice(*VideoDeviceIO::shared()).has_value();
    }
    return false;
}

bool ImagePickerController::isCameraDeviceAvailable(CameraDevice device)
{
    return device == CameraDevice::Front && isSourceTypeAvailable(SourceType::Camera);
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(SourceType source)
{
    if (!isSourceTypeAvailable(source))
        return {};
    return {"public.image"};
}

void ImagePickerController::setSourceType(SourceType source) { sourceType_ = source; }

void ImagePickerController::finishPicking(const ImagePickerInfo& info)
{
    if (auto delegate = delegate_.lock())
        delegate->imagePickerController(*this, info);
    else
        dismissModalViewControllerAnimated(true);
}

void ImagePickerController::cancelPicking()
{
    if (auto delegate = delegate_.lock())
        delegate->imagePickerControllerDidCancel(*this);
    else
        dismissModalViewControllerAnimated(true);
}

}  // namespace svc
