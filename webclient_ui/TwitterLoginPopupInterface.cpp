#include "webclient_ui/TwitterLoginPopup.h"

#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

#include "graphics/ImageContext.h"

#include <mutex>

// The interface "TwitterLoginPopup": two numbered instructions, each with a
// bullet, the Get PIN button under the first, the PIN field and Sign In under
// the second, all in a scroll view that the keyboard shortens.

namespace {

constexpr ui::Float kPopupWidth = 540;
constexpr ui::Float kPopupHeight = 576;
constexpr ui::Float kBulletSize = 14;
const ui::Color kTwitterBlue = ui::Color::rgba(0.11f, 0.63f, 0.95f);

// A round blue bullet, drawn rather than shipped.
gfx::ImageRef popupBulletImage()
{
    if (!gfx::beginImageContext(gfx::Size(kBulletSize, kBulletSize)))
        return nullptr;
    gfx::currentContext()->setFillColor(kTwitterBlue);
    gfx::currentContext()->fillEllipseInRect(gfx::Rect(0, 0, kBulletSize, kBulletSize));
    gfx::ImageRef image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

std::shared_ptr<ui::Button> popupStepButton(ui::Float y, const std::string& title)
{
    auto button = ui::makeButton(ui::Rect(160, y, 220, 44), title, ui::Font::boldSystemFont(18), ui::Color::white());
    button->setBackgroundColor(kTwitterBlue);
    return button;
}

std::vector<std::shared_ptr<ui::Responder>> buildTwitterLoginPopup(ui::Responder* owner)
{
    auto* popup = static_cast<TwitterLoginPopup*>(owner);
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, kPopupWidth, kPopupHeight));
    view->setBackgroundColor(ui::Color::gray(0.96f));
    auto scroll = std::make_shared<ui::ScrollView>(view->bounds());
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto content = std::make_shared<ui::View>(ui::Rect(0, 0, kPopupWidth, 340));
    scroll->addSubview(content);
    scroll->setContentSize(content->frame().size);
    view->addSubview(scroll);

    const gfx::ImageRef bullet = popupBulletImage();
    content->addSubview(ui::makeImageView(ui::Rect(30, 38, kBulletSize, kBulletSize), bullet));
    content->addSubview(ui::makeLabel(ui::Rect(56, 30, 460, 30), "Sign in to Twitter to get your PIN:",
                                      ui::Font::systemFont(18), ui::Color::black()));
    auto getPin = popupStepButton(72, "Get PIN");
    getPin->addTarget(popup, &TwitterLoginPopup::getPin, ui::ControlEventTouchUpInside);
    content->addSubview(getPin);

    auto bullet2 = ui::makeImageView(ui::Rect(30, 160, kBulletSize, kBulletSize), bullet);
    auto typePinBelow = ui::makeLabel(ui::Rect(56, 152, 460, 30),
                                      "Type the PIN below and sign in:", ui::Font::systemFont(18), ui::Color::black());
    auto pinField = std::make_shared<ui::TextField>(ui::Rect(160, 196, 220, 40));
    pinField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    pinField->setPlaceholder("PIN");
    pinField->setTextAlignment(ui::TextAlignment::Center);
    pinField->setKeyboardType(ui::KeyboardType::NumberPad);
    pinField->setAccessibilityLabel("PIN");
    auto signIn = popupStepButton(256, "Sign In");
    signIn->addTarget(popup, &TwitterLoginPopup::savePin, ui::ControlEventTouchUpInside);
    for (const ui::ViewRef& part : std::initializer_list<ui::ViewRef>{bullet2, typePinBelow, pinField, signIn})
        content->addSubview(part);

    popup->setOutlets({pinField, getPin, signIn, typePinBelow, bullet2, scroll, content});
    popup->setView(view);
    return {view};
}

}  // namespace

void TwitterLoginPopup::registerInterface()
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildTwitterLoginPopup); });
}
