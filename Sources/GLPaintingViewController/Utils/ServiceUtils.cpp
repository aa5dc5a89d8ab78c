#include "GLPaintingViewController/Utils/ServiceUtils.h"

#include "services/ImagePickerController.h"

#include "uikit/AccessoryAlertView.h"
#include "uikit/ActivityIndicatorView.h"
#include "uikit/ProgressView.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringFormat.h"
#include "graphics/ImageContext.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kWaitMessage = "Please wait...";
constexpr const char* kMovieMediaType = "public.movie";

using ImagePicker = svc::ImagePickerController;

// The one-button alert's delegate: the button only closes the alert.
class OKAlertDelegate : public ui::AlertViewDelegate {};

std::shared_ptr<ui::AlertView> showWaitingAlert(const std::string& message, ui::ViewRef accessory)
{
    auto alert = std::make_shared<AccessoryAlertView>(message, kWaitMessage, std::move(accessory));
    alert->show();
    return alert;
}

}  // namespace

std::string ServiceUtils::appLibraryDir() { return fnd::Paths::libraryDirectory(); }

std::string ServiceUtils::appDocumentsDir() { return fnd::Paths::documentsDirectory(); }

void ServiceUtils::displayOKAlert(const std::string& title, const std::string& message)
{
    // The alert holds its delegate weakly; this one does nothing and serves
    // every alert of the process.
    static const auto delegate = std::make_shared<OKAlertDelegate>();
    ui::AlertView::create(title, message, delegate, "Ok")->show();
}

gfx::ImageRef ServiceUtils::imageScaled(const gfx::ImageRef& image, float width, float height)
{
    if (!image) {
        fnd::log("image not scaled: there is no picture");
        return nullptr;
    }
    if (!(width >= 1 && height >= 1)) {
        fnd::log("image not scaled: " + fnd::shortestNumberString(width) + " x " + fnd::shortestNumberString(height) +
                 " is not a size to draw into");
        return nullptr;
    }
    if (!gfx::beginImageContext(gfx::Size{width, height}, false, 1))
        return nullptr;
    image->drawInRect(gfx::Rect(0, 0, width, height));
    gfx::ImageRef scaled = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return scaled;
}

gfx::ImageRef ServiceUtils::imageScaled320x480(const gfx::ImageRef& image) { return imageScaled(image, 320, 480); }

gfx::ImageRef ServiceUtils::imageScaled480x320(const gfx::ImageRef& image) { return imageScaled(image, 480, 320); }

bool ServiceUtils::isIPhone4() { return ImagePicker::isCameraDeviceAvailable(ImagePicker::CameraDevice::Front); }

bool ServiceUtils::is3GS()
{
    if (!ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::Camera))
        return false;
    const std::vector<std::string> types =
        ImagePicker::availableMediaTypesForSourceType(ImagePicker::SourceType::Camera);
    return std::find(types.begin(), types.end(), kMovieMediaType) != types.end();
}

std::shared_ptr<ui::AlertView> ServiceUtils::activityAlertViewWithMessage(const std::string& message)
{
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    indicator->setFrame(ui::Rect(133, 80, 20, 20));
    indicator->startAnimating();
    return showWaitingAlert(message, std::move(indicator));
}

std::shared_ptr<ui::AlertView> ServiceUtils::progressAlertViewWithMessage(const std::string& message)
{
    auto bar = std::make_shared<ui::ProgressView>(ui::ProgressViewStyle::Default);
    bar->setFrame(ui::Rect(42, 90, 200, 20));
    bar->setProgress(0);
    bar->setTag(kProgressViewTag);
    return showWaitingAlert(message, std::move(bar));
}
