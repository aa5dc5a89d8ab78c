#include "facebook/VTFacebookImagePickerController.h"

#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"
#include "uikit/ViewBuilders.h"

#include "foundation/RunLoop.h"

std::shared_ptr<ui::NavigationController> VTFacebookImagePickerController::controllerWithCallback(Callback callback)
{
    auto picker = std::make_shared<VTFacebookImagePickerController>(std::move(callback));
    // The item's target is held weakly: it needs the picker's owner first.
    picker->navigationItem().setLeftBarButtonItem(ui::BarButtonItem::make(
        picker.get(), &VTFacebookImagePickerController::cancel, ui::BarButtonSystemItem::Cancel));
    return std::make_shared<ui::NavigationController>(picker);
}

VTFacebookImagePickerController::VTFacebookImagePickerController(Callback callback) : callback_(std::move(callback))
{
    setTitle("Facebook");
}

void VTFacebookImagePickerController::viewDidLoad()
{
    view()->setBackgroundColor(ui::Color::white());
    const ui::Rect bounds = view()->bounds();
    auto message =
        ui::makeLabel(ui::Rect(20, bounds.size.height / 2 - 40, bounds.size.width - 40, 80), kNotAvailableText,
                      ui::Font::systemFont(17), ui::Color::gray(0.3f), ui::TextAlignment::Center);
    message->setNumberOfLines(0);
    view()->addSubview(message);
}

void VTFacebookImagePickerController::cancel()
{
    // Once: a second tap while the picker is being dismissed finds no callback.
    if (auto callback = std::exchange(callback_, nullptr))
        fnd::RunLoop::main().post([callback = std::move(callback)] { callback(nullptr); });
}
