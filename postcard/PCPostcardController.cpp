#include "postcard/PCPostcardController.h"

#include "postcard/PCViewUtilities.h"

#include "uikit/BarButtonItem.h"
#include "uikit/Label.h"
#include "uikit/NavigationBar.h"

#include <algorithm>

namespace {

fnd::Error postcardError(int64_t code, std::string title, std::string reason)
{
    fnd::Error error = fnd::Error::make(std::string(kPCPostcardErrorDomain), code, std::move(title));
    error.userInfo.set(kPCLocalizedFailureReasonKey, std::move(reason));
    return error;
}

bool isWellFormedApplicationKey(const std::string& key)
{
    return key.size() == kPCApplicationKeyLength &&
        std::all_of(key.begin(), key.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The one screen of this version.
class PCUnavailableViewController : public ui::ViewController {
public:
    void loadView() override
    {
        ui::ViewController::loadView();
        auto label = std::make_shared<ui::Label>(view()->bounds());
        label->setText(std::string(kPCPostcardsUnavailableMessage));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        view()->addSubview(label);
    }
};

}  // namespace

PCPostcardController::PCPostcardController(std::vector<gfx::ImageRef> images, int product, std::string applicationKey,
                                           std::weak_ptr<PCPostcardControllerDelegate> delegate)
    : ui::NavigationController(std::make_shared<PCUnavailableViewController>()), postcardDelegate_(std::move(delegate)),
      images_(std::move(images)), product_(product), applicationKey_(std::move(applicationKey))
{
}

std::shared_ptr<PCPostcardController>
PCPostcardController::initWithImages(std::vector<gfx::ImageRef> images, int product, std::string applicationKey,
                                     std::weak_ptr<PCPostcardControllerDelegate> delegate)
{
    auto controller =
        std::make_shared<PCPostcardController>(std::move(images), product, std::move(applicationKey), delegate);
    if (auto error = controller->validationError()) {
        if (auto target = delegate.lock())
            target->postcardControllerDidFailInitiationWithError(*controller, *error);
        return nullptr;
    }
    std::weak_ptr<PCPostcardController> weakController = controller;
    auto cancel = PCViewUtilities::navigationButtonForTitle("Cancel", [weakController] {
        if (auto strong = weakController.lock())
            strong->cancelButtonTouched();
    });
    controller->topViewController()->navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(cancel));
    return controller;
}

std::optional<fnd::Error> PCPostcardController::validationError() const
{
    if (images_.size() != 1 || std::any_of(images_.begin(), images_.end(), [](const auto& i) { return !i; }))
        return postcardError(kPCErrorIncorrectNumberOfImages, "Incorrect number of images",
                             "The PCProductTypePostcard requires 1 image.");
    if (product_ != PCProductTypePostcard)
        return postcardError(kPCErrorUnsupportedProduct, "Unsupported product",
                             "The PCPostcardController only offers PCProductTypePostcard.");
    if (applicationKey_.empty())
        return postcardError(kPCErrorEmptyApplicationKey, "Empty application key",
                             "The PCPostcardController requires an application key.");
    if (!isWellFormedApplicationKey(applicationKey_))
        return postcardError(kPCErrorMalformedApplicationKey, "Invalid application key",
                             "The application key must be 40 upper-case letters or digits.");
    return std::nullopt;
}

void PCPostcardController::cancelButtonTouched()
{
    if (auto delegate = postcardDelegate())
        delegate->postcardControllerDidCancel(*this);
}
