#pragma once

#include "services/ImagePickerControllerDelegate.h"

#include "uikit/NavigationController.h"

#include <memory>
#include <string>
#include <vector>

namespace svc {

// The platform's photo picker on the desktop: the photo library is a folder
// of pictures (the user's pictures folder unless setting "photo_library"
// names another), shown as a list of albums and then an album's grid; the
// camera is a webcam. Like the platform's, it is a navigation controller that
// the caller presents (modally, or in a popover) and dismisses.
class ImagePickerController : public ui::NavigationController {
public:
    enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
    enum class CameraDevice { Rear = 0, Front = 1 };

    // The library at PhotoLibrary::rootPath(), or at another folder.
    ImagePickerController();
    explicit ImagePickerController(std::string libraryRoot);

    // The library sources always are (the library folder is made when
    // missing); the camera is when a video capture device is present.
    static bool isSourceTypeAvailable(SourceType source);
    // A webcam faces its user: the front camera is there when a capture
    // device is, and there is never a rear one.
    static bool isCameraDeviceAvailable(CameraDevice device);
    // ["public.image"] for an available source, else empty: no source here
    // records movies.
    static std::vector<std::string> availableMediaTypesForSourceType(SourceType source);

    const std::string& libraryRoot() const { return libraryRoot_; }

    SourceType sourceType() const { return sourceType_; }
    // Shows that source's first screen: the albums, the library folder's
    // own grid, or the camera.
    void setSourceType(SourceType source);
    // Kept for the caller; there is no editing step.
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    CameraDevice cameraDevice() const { return cameraDevice_; }
    void setCameraDevice(CameraDevice device) { cameraDevice_ = device; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    // The navigation controller's own delegate stays settable beside the picker's.
    using ui::NavigationController::setDelegate;
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The picker keeps the orientation it is presented in.
    bool shouldAutorotate() const override { return false; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const
    {
        return ui::InterfaceOrientation::Portrait;
    }

    // For the picker's screens: hand the delegate a pick or a cancel.
    void finishPicking(const ImagePickerInfo& info);
    void cancelPicking();

    // Closes the picker the way it is shown: the popover it fills (its
    // delegate is not told, as for any popover closed in code), else its
    // modal presentation. What a delegate that does not answer gets.
    void dismissAnimated(bool animated);

private:
    std::shared_ptr<ui::ViewController> firstScreen() const;

    std::string libraryRoot_;
    SourceType sourceType_ = SourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    CameraDevice cameraDevice_ = CameraDevice::Rear;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
};

}  // namespace svc
