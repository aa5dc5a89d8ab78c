#include "services/ImagePickerController.h"

#include "services/CameraViewController.h"
#include "services/CaptureDevice.h"
#include "services/PhotoAlbumsViewController.h"
#include "services/PhotoGridViewController.h"
#include "services/PhotoLibrary.h"

#include "uikit/PopoverController.h"

namespace svc {

ImagePickerController::ImagePickerController() : ImagePickerController(PhotoLibrary::rootPath()) {}

ImagePickerController::ImagePickerController(std::string libraryRoot) : libraryRoot_(std::move(libraryRoot))
{
    setViewControllers({firstScreen()});
}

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

void ImagePickerController::setSourceType(SourceType source)
{
    if (source == sourceType_)
        return;
    sourceType_ = source;
    // The camera screen has its own buttons and fills the screen.
    setNavigationBarHidden(source == SourceType::Camera);
    setViewControllers({firstScreen()});
}

std::shared_ptr<ui::ViewController> ImagePickerController::firstScreen() const
{
    switch (sourceType_) {
    case SourceType::Camera: return std::make_shared<CameraViewController>();
    case SourceType::SavedPhotosAlbum: return std::make_shared<PhotoGridViewController>(libraryRoot_);
    case SourceType::PhotoLibrary: break;
    }
    return std::make_shared<PhotoAlbumsViewController>(libraryRoot_);
}

void ImagePickerController::finishPicking(const ImagePickerInfo& info)
{
    if (auto delegate = delegate_.lock())
        delegate->imagePickerController(*this, info);
    else
        dismissAnimated(true);
}

void ImagePickerController::cancelPicking()
{
    if (auto delegate = delegate_.lock())
        delegate->imagePickerControllerDidCancel(*this);
    else
        dismissAnimated(true);
}

void ImagePickerController::dismissAnimated(bool animated)
{
    for (const std::shared_ptr<ui::PopoverController>& popover : ui::PopoverController::visiblePopovers())
        if (popover->contentViewController().get() == this) {
            popover->dismissPopoverAnimated(animated);
            return;
        }
    dismissModalViewControllerAnimated(animated);
}

}  // namespace svc
