// The crop screen's interface file: the crop window, the frame laid over it,
// the spinner, the notice that the photo cannot be enlarged and the continue
// button in the strip at the foot. The window's frame is set by the screen.

#include "postcard/screens/PCCropViewController.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/views/PCGreenButton.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

namespace {

std::vector<std::shared_ptr<ui::Responder>> buildCropView(ui::Responder* owner)
{
    auto* screen = static_cast<PCCropViewController*>(owner);
    const ui::Rect area = PCViewUtilities::areaBelowNavigationBar();
    auto view = std::make_shared<ui::View>(area);
    view->setBackgroundColor(ui::Color::gray(0.15f));

    auto window = std::make_shared<ui::ScrollView>(area);
    window->setClipsToBounds(false);
    view->addSubview(window);
    auto overlay = std::make_shared<ui::ImageView>(area);
    overlay->setUserInteractionEnabled(false);
    view->addSubview(overlay);
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    view->addSubview(spinner);

    auto notice = std::make_shared<ui::View>(ui::Rect((area.width() - 260) / 2, 20, 260, 60));
    notice->setBackgroundColor(ui::Color::black().withAlpha(0.75f));
    notice->layer().setCornerRadius(8);
    notice->setUserInteractionEnabled(false);
    notice->setAlpha(0);
    auto noticeText = ui::makeLabel(notice->bounds().insetBy(10, 6), "This photo is already at its print size.",
                                    ui::Font::boldSystemFont(14), ui::Color::white(), ui::TextAlignment::Center);
    noticeText->setNumberOfLines(2);
    notice->addSubview(noticeText);
    view->addSubview(notice);

    auto next = std::make_shared<PCGreenButton>(
        ui::Rect(10, area.height() - PCCropViewController::kFootHeight + 8, area.width() - 20, 44));
    next->awakeFromNib();
    next->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth);
    next->addTarget(screen, &PCCropViewController::continueButtonTouched, ui::ControlEventTouchUpInside);
    view->addSubview(next);

    screen->setView(view);
    screen->setScrollView(window);
    screen->setOverlayImageView(overlay);
    screen->setActivityView(spinner);
    screen->setGrowlView(notice);
    screen->setContinueButton(next);
    return {view};
}

}  // namespace

void PCCropViewController::registerInterface() { PCViewUtilities::registerInterface(kNibName, buildCropView); }

void PCCropViewController::registerScreen()
{
    registerInterface();
    PCScreenRegistry::registerMaker(
        PCScreenRegistry::kCropView,
        [](const PCScreenArguments&) -> std::shared_ptr<ui::ViewController> { return PCCropViewController::create(); });
}
