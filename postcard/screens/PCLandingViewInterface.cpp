// The landing screen's interface file: the postcard-shaped preview with the
// photo inside it, the spinner over the photo, a line about the service and
// the continue button at the foot. The preview's, photo's and text's frames
// are set by the screen from the photo's orientation.

#include "postcard/screens/PCLandingViewController.h"
#include "postcard/views/PCGreenButton.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

namespace {

std::vector<std::shared_ptr<ui::Responder>> buildLandingView(ui::Responder* owner)
{
    auto* screen = static_cast<PCLandingViewController*>(owner);
    const ui::Rect area = PCViewUtilities::areaBelowNavigationBar();
    auto view = std::make_shared<ui::View>(area);
    view->setBackgroundColor(ui::Color::gray(0.93f));

    auto preview = std::make_shared<ui::ImageView>(ui::Rect());
    view->addSubview(preview);
    auto photo = std::make_shared<ui::ImageView>(ui::Rect());
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    view->addSubview(photo);
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setHidesWhenStopped(true);
    spinner->startAnimating();
    view->addSubview(spinner);

    auto info = ui::makeLabel(ui::Rect(), "Turn this photo into a real postcard, printed and mailed for you.",
                              ui::Font::systemFont(15), ui::Color::gray(0.3f), ui::TextAlignment::Center);
    info->setNumberOfLines(2);
    view->addSubview(info);

    auto next = std::make_shared<PCGreenButton>(ui::Rect(10, area.height() - 52, area.width() - 20, 44));
    next->awakeFromNib();
    next->setTitle("Continue");
    next->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth);
    next->addTarget(screen, &PCLandingViewController::continueButtonTouched, ui::ControlEventTouchUpInside);
    view->addSubview(next);

    screen->setView(view);
    screen->setBackgroundImageView(preview);
    screen->setPhotoImageView(photo);
    screen->setActivityView(spinner);
    screen->setInfoLabel(info);
    screen->setContinueButton(next);
    return {view};
}

}  // namespace

void PCLandingViewController::registerInterface() { PCViewUtilities::registerInterface(kNibName, buildLandingView); }
