#include "services/CameraViewController.h"

#include "services/CameraShot.h"
#include "services/CaptureDevice.h"
#include "services/ImagePickerController.h"

#include "graphics/Image.h"

#include "uikit/ViewBuilders.h"

#include "foundation/Log.h"
#include "foundation/WeakSelf.h"

namespace svc {

CameraViewController::CameraViewController() { setTitle("Camera"); }

CameraViewController::~CameraViewController() = default;

void CameraViewController::loadView()
{
    ui::ViewController::loadView();
    const ui::Rect bounds = view()->bounds();
    view()->setBackgroundColor(gfx::Color::black());
    const ui::Float pictureHeight = bounds.size.height - kButtonBarHeight;

    preview_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, bounds.size.width, pictureHeight));
    preview_->setContentMode(ui::ContentMode::ScaleAspectFit);
    preview_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(preview_);

    errorLabel_ = ui::makeLabel(ui::Rect(20, 0, bounds.size.width - 40, pictureHeight), "", ui::Font::systemFont(18),
                                gfx::Color::white(), ui::TextAlignment::Center);
    errorLabel_->setNumberOfLines(0);
    errorLabel_->setHidden(true);
    errorLabel_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(errorLabel_);

    const ui::Float buttonY = pictureHeight + 10;
    const ui::Float buttonWidth = 140;
    auto cancelButton =
        ui::makeButton(ui::Rect(20, buttonY, buttonWidth, 40), "Cancel", ui::Font::systemFont(18), gfx::Color::white());
    cancelButton->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleRightMargin);
    cancelButton->addTarget(this, &CameraViewController::cancel, ui::ControlEventTouchUpInside);
    view()->addSubview(cancelButton);

    takePhotoButton_ = ui::makeButton(ui::Rect(bounds.size.width - buttonWidth - 20, buttonY, buttonWidth, 40),
                                      "Take Photo", ui::Font::boldSystemFont(18), gfx::Color::white());
    takePhotoButton_->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleLeftMargin);
    takePhotoButton_->setEnabled(false);  // until the first frame
    takePhotoButton_->addTarget(this, &CameraViewController::takePhoto, ui::ControlEventTouchUpInside);
    view()->addSubview(takePhotoButton_);
}

void CameraViewController::viewWillAppear(bool /*animated*/)
{
    // Each time the picker is shown again the device is tried afresh: one
    // that was busy or unplugged last time may be back.
    if (capture_)
        return;
    errorText_.clear();
    errorLabel_->setHidden(true);
    startCapture();
}

void CameraViewController::viewDidDisappear(bool /*animated*/) { capture_.reset(); }

void CameraViewController::startCapture()
{
    std::shared_ptr<VideoDeviceIO> io = VideoDeviceIO::shared();
    std::optional<CaptureDevice> device = preferredCaptureDevice(*io);
    if (!device) {
        showError(fnd::Error::make(std::string(WebcamCapture::kErrorDomain), WebcamCapture::NoDeviceError,
                                   "No camera is connected."));
        return;
    }
    auto weak = fnd::weakOf(this);
    auto started = WebcamCapture::start(
        io, *device,
        [weak](gfx::BitmapRef frame) {
            if (auto self = weak.lock())
                self->showFrame(std::move(frame));
        },
        [weak](const fnd::Error& error) {
            if (auto self = weak.lock())
                self->showError(error);
        });
    if (!started) {
        showError(started.error());
        return;
    }
    capture_ = std::move(*started);
}

void CameraViewController::showFrame(gfx::BitmapRef frame)
{
    latestFrame_ = std::move(frame);
    preview_->setImage(gfx::Image::make(latestFrame_));
    takePhotoButton_->setEnabled(true);
}

void CameraViewController::showError(const fnd::Error& error)
{
    errorText_ = error.localizedDescription();
    fnd::log("camera: " + errorText_);
    // The device is given back at once; a stale picture must not look live.
    capture_.reset();
    latestFrame_ = nullptr;
    preview_->setImage(nullptr);
    errorLabel_->setText(errorText_);
    errorLabel_->setHidden(false);
    takePhotoButton_->setEnabled(false);
}

void CameraViewController::takePhoto()
{
    auto* picker = dynamic_cast<ImagePickerController*>(navigationController());
    if (!picker || !latestFrame_ || !capture_)
        return;
    picker->finishPicking(cameraShotInfo(latestFrame_, capture_->device(), fnd::Date::now()));
}

void CameraViewController::cancel()
{
    capture_.reset();
    if (auto* picker = dynamic_cast<ImagePickerController*>(navigationController()))
        picker->cancelPicking();
}

}  // namespace svc
