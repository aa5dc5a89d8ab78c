#include "NumericKeyboard/NumericalKeyboardWithFields.h"

#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Log.h"

namespace {

using Keypad = VTNumericKeyboardWithControlsViewController;

// The keypad over the whole screen: a dimming backdrop and, at the bottom
// centre, the panel with the fields, the lock, the keys, OK and Cancel.
const ui::Rect kScreen(0, 0, 1024, 768);
const ui::Rect kPanel(312, 578, 400, 190);
const ui::Color kPanelColor = ui::Color::gray(0.15f, 0.95f);
const ui::Color kFieldColor = ui::Color::gray(0.3f);
const ui::Color kActiveTitleColor = ui::Color::rgba(1, 1, 0, 1);
constexpr gfx::Float kPanelCornerRadius = 8;

std::shared_ptr<ui::Button> makePanelButton(const ui::Rect& frame, const std::string& title, gfx::Float fontSize)
{
    auto button = ui::makeButton(frame, title, gfx::Font::boldSystemFont(fontSize), ui::Color::white());
    button->setTitleColor(kActiveTitleColor, ui::ControlStateSelected);
    button->setTitleColor(ui::Color::gray(0.5f), ui::ControlStateDisabled);
    button->setBackgroundColor(kFieldColor);
    button->layer().setCornerRadius(4);
    return button;
}

std::vector<std::shared_ptr<ui::Responder>> build(ui::Responder* owner)
{
    auto* keypad = dynamic_cast<Keypad*>(owner);
    if (!keypad) {
        fnd::log("the interface file \"NumericalKeyboardWithFields\" needs a size keypad as its owner");
        return {};
    }
    auto root = std::make_shared<ui::View>(kScreen);
    root->setBackgroundColor(ui::Color::clear());
    root->setOpaque(false);

    auto backdrop = std::make_shared<ui::View>(kScreen);
    backdrop->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5f));
    root->addSubview(backdrop);

    auto panel = std::make_shared<ui::View>(kPanel);
    panel->setBackgroundColor(kPanelColor);
    panel->layer().setCornerRadius(kPanelCornerRadius);
    root->addSubview(panel);

    const gfx::Font captionFont = gfx::Font::systemFont(15);
    auto caption = ui::makeLabel(ui::Rect(12, 8, 190, 22), "Current crop size is", captionFont, ui::Color::white());
    auto current = ui::makeLabel(ui::Rect(204, 8, 184, 22), "", captionFont, kActiveTitleColor);
    auto width = makePanelButton(ui::Rect(12, 38, 110, 34), "", 20);
    auto times = ui::makeLabel(ui::Rect(122, 38, 24, 34), "x", gfx::Font::boldSystemFont(20), ui::Color::white(),
                               ui::TextAlignment::Center);
    auto height = makePanelButton(ui::Rect(146, 38, 110, 34), "", 20);
    auto lock = makePanelButton(ui::Rect(266, 38, 50, 34), "Lock", 14);
    lock->setHidden(true);
    auto lockIcon = ui::makeImageView(ui::Rect(324, 38, 34, 34), gfx::ImageRef());
    auto grid = std::make_shared<VTViewsGridView>(ui::Rect(12, 82, 300, 92));
    auto ok = makePanelButton(ui::Rect(318, 82, 70, 41), "OK", 17);
    auto cancel = makePanelButton(ui::Rect(318, 133, 70, 41), "Cancel", 15);
    for (const ui::ViewRef& view :
         std::vector<ui::ViewRef>{caption, current, width, times, height, lock, lockIcon, grid, ok, cancel})
        panel->addSubview(view);

    width->addTarget(keypad, &Keypad::onNewWidthPressed, ui::ControlEventTouchUpInside);
    height->addTarget(keypad, &Keypad::onNewHeightPressed, ui::ControlEventTouchUpInside);
    lock->addTarget(keypad, &Keypad::onLockResolutionPressed, ui::ControlEventTouchUpInside);
    ok->addTarget(keypad, &Keypad::onOkPressed, ui::ControlEventTouchUpInside);
    cancel->addTarget(keypad, &Keypad::onCancelPressed, ui::ControlEventTouchUpInside);

    keypad->setM_background(backdrop);
    keypad->setM_toolbar(panel);
    keypad->setLabelBeforePreviousResolution(caption);
    keypad->setLabelPreviousResolution(current);
    keypad->setTheNewWidth(width);
    keypad->setTheNewHeight(height);
    keypad->setLockResolutionButton(lock);
    keypad->setLockImageView(lockIcon);
    keypad->setKeyboardArrayControl(grid);
    keypad->setOkButton(ok);
    keypad->setCancelButton(cancel);
    keypad->setView(root);
    return {root};
}

}  // namespace

void registerNumericalKeyboardWithFields()
{
    const std::string name(Keypad::kInterfaceName);
    if (!ui::Nib::exists(name))
        ui::Nib::registerBuilder(name, build);
}
