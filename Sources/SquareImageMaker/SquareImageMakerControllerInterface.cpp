#include "SquareImageMaker/SquareImageMakerControllerInterface.h"

#include "SquareImageMaker/SquareImageMakerController.h"

#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Log.h"

namespace {

using namespace square_maker_layout;

constexpr const char* kButtonArt = "square_maker_button.png";
constexpr const char* kLitButtonArt = "square_maker_button_lit.png";
const ui::Color kScreenColor = ui::Color::gray(0.12f);
const ui::Color kLitTitleColor = ui::Color::rgba(1, 0.8f, 0.2f, 1);

std::shared_ptr<ui::Button> barButton(ui::Float x, const std::string& title)
{
    auto button = ui::makeButton(ui::Rect(x, kButtonBar.minY() + 4, 140, 44), title, ui::Font::boldSystemFont(17),
                                 ui::Color::white());
    button->setBackgroundImage(gfx::Image::named(kButtonArt));
    button->setAccessibilityLabel(title);
    return button;
}

std::vector<std::shared_ptr<ui::Responder>> build(ui::Responder* owner)
{
    auto* controller = dynamic_cast<SquareImageMakerController*>(owner);
    if (!controller) {
        fnd::log(std::string("the interface \"") + kSquareImageMakerControllerInterfaceName +
                 "\" was loaded for another kind of owner");
        return {};
    }
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    root->setBackgroundColor(kScreenColor);

    auto scrollView = std::make_shared<ui::ScrollView>(kSquareWindow);
    scrollView->setBackgroundColor(ui::Color::clear());
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setWheelZooms(true);
    auto imageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kWindowSide, kWindowSide));
    scrollView->addSubview(imageView);
    root->addSubview(scrollView);

    auto squareView = std::make_shared<SquareView>(kOverlayFrame, kSquareWindow);
    root->addSubview(squareView);

    auto bar = std::make_shared<ui::View>(kButtonBar);
    bar->setBackgroundColor(ui::Color::black());
    root->addSubview(bar);
    auto modeButton = barButton(20, "Whole photo");
    // Lit while the photo is kept whole.
    modeButton->setBackgroundImage(gfx::Image::named(kLitButtonArt), ui::ControlStateSelected);
    modeButton->setTitleColor(kLitTitleColor, ui::ControlStateSelected);
    modeButton->addTarget(controller, &SquareImageMakerController::changeModeButtonClick,
                          ui::ControlEventTouchUpInside);
    root->addSubview(modeButton);
    auto cancelButton = barButton(714, "Cancel");
    cancelButton->addTarget(controller, &SquareImageMakerController::cancelButtonClick, ui::ControlEventTouchUpInside);
    root->addSubview(cancelButton);
    auto okButton = barButton(864, "OK");
    okButton->addTarget(controller, &SquareImageMakerController::okButtonClick, ui::ControlEventTouchUpInside);
    okButton->setKeyEquivalent("Return");
    root->addSubview(okButton);
    // The maker covers the screen and keeps the keys: Escape is its Cancel,
    // Return its OK.
    root->setModalLayer(true);

    // White on a nearly black plate: readable over the screen and over a
    // photo that reaches the top. The controller sets the text by the mode.
    auto hint = std::make_shared<ui::View>(ui::Rect(212, 9, 600, 40));
    hint->setBackgroundColor(ui::Color::gray(0, 0.8f));
    hint->layer().setCornerRadius(8);
    hint->setUserInteractionEnabled(false);
    auto hintLabel = ui::makeLabel(ui::Rect(0, 0, 600, 40), "", ui::Font::systemFont(16), ui::Color::white(),
                                   ui::TextAlignment::Center);
    hint->addSubview(hintLabel);
    root->addSubview(hint);

    controller->setView(root);
    controller->setScrollView(scrollView);
    controller->setContentImageView(imageView);
    controller->setSquareView(squareView);
    controller->setChangeModeButton(modeButton);
    controller->setHintView(hint);
    controller->setHintLabel(hintLabel);
    return {root};
}

}  // namespace

void registerSquareImageMakerControllerInterface()
{
    if (!ui::Nib::exists(kSquareImageMakerControllerInterfaceName))
        ui::Nib::registerBuilder(kSquareImageMakerControllerInterfaceName, build);
}
