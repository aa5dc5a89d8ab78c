#pragma once

#include "services/WebcamCapture.h"

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/ViewController.h"

#include <memory>

namespace svc {

// The picker's camera screen, full screen: the webcam's live picture with
// "Take Photo" and "Cancel" below it. Streaming runs while the screen is
// shown. A missing, busy or vanished device shows its error in place of
// the picture; Cancel still answers.
class CameraViewController : public ui::ViewController {
public:
    static constexpr ui::Float kButtonBarHeight = 60;

    CameraViewController();
    ~CameraViewController() override;

    // The error shown, or empty while the camera works.
    const std::string& errorText() const { return errorText_; }
    bool hasFrame() const { return latestFrame_ != nullptr; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void startCapture();
    void showFrame(gfx::BitmapRef frame);
    void showError(const fnd::Error& error);
    void takePhoto();
    void cancel();

    std::unique_ptr<WebcamCapture> capture_;
    gfx::BitmapRef latestFrame_;
    std::string errorText_;
    std::shared_ptr<ui::ImageView> preview_;
    std::shared_ptr<ui::Label> errorLabel_;
    std::shared_ptr<ui::Button> takePhotoButton_;
};

}  // namespace svc
