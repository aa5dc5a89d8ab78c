// The message screen's interface file: the container that slides down to
// uncover the profile photo strip above the card preview (added by the
// screen), the two personalise buttons and the text under them, the continue
// button at the foot, a clear button behind them that ends editing, and the
// editor panel waiting below the screen.

#include "postcard/screens/PCMessageViewController.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/views/PCAvatarView.h"
#include "postcard/views/PCGreenButton.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

namespace {

constexpr ui::Float kEditorPanelHeight = 150;

std::shared_ptr<ui::View> buildEditorPanel(PCMessageViewController* screen, const ui::Rect& area)
{
    auto panel = std::make_shared<ui::View>(ui::Rect(0, area.height(), area.width(), kEditorPanelHeight));
    panel->setBackgroundColor(ui::Color::gray(0.85f));
    // Kept below the screen whatever height the screen is given.
    panel->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth);
    auto editor = std::make_shared<ui::TextView>(ui::Rect(10, 5, area.width() - 90, kEditorPanelHeight - 10));
    editor->setFont(ui::Font::systemFont(15));
    editor->setDelegate(screen->weakSelf<ui::TextViewDelegate>());
    panel->addSubview(editor);
    auto done =
        PCViewUtilities::navigationDoneButtonForTitle("Done", [weak = screen->weakSelf<PCMessageViewController>()] {
            if (auto self = weak.lock())
                self->messageDoneButtonTouched();
        });
    ui::Rect doneFrame = done->frame();
    doneFrame.origin = {area.width() - doneFrame.width() - 10, 8};
    done->setFrame(doneFrame);
    panel->addSubview(done);
    screen->setMessageContainerView(panel);
    screen->setMessageTextView(editor);
    return panel;
}

std::vector<std::shared_ptr<ui::Responder>> buildMessageView(ui::Responder* owner)
{
    auto* screen = static_cast<PCMessageViewController*>(owner);
    const ui::Rect area = PCViewUtilities::areaBelowNavigationBar();
    auto view = std::make_shared<ui::View>(area);
    view->setBackgroundColor(ui::Color::gray(0.93f));

    auto strip = std::make_shared<PCAvatarView>(ui::Rect(0, 0, area.width(), PCAvatarView::kStripHeight));
    const ui::Float height = area.height() + strip->frame().height();
    auto container = std::make_shared<ui::View>(ui::Rect(0, -strip->frame().height(), area.width(), height));
    // Behind everything else: a touch on no other control ends editing.
    auto resign = std::make_shared<ui::Button>(container->bounds());
    resign->setAutoresizingMask(ui::FlexibleHeight | ui::FlexibleWidth);
    resign->addTarget(screen, &PCMessageViewController::resignButtonTouched, ui::ControlEventTouchUpInside);
    container->addSubview(resign);
    container->setAutoresizingMask(ui::FlexibleHeight | ui::FlexibleWidth);
    container->addSubview(strip);

    auto message = std::make_shared<ui::Button>(ui::Rect());
    message->addTarget(screen, &PCMessageViewController::messageButtonTouched, ui::ControlEventTouchUpInside);
    container->addSubview(message);
    auto avatar = std::make_shared<ui::Button>(ui::Rect());
    avatar->addTarget(screen, &PCMessageViewController::avatarButtonTouched, ui::ControlEventTouchUpInside);
    container->addSubview(avatar);

    auto next = std::make_shared<PCGreenButton>(ui::Rect(10, height - 52, area.width() - 20, 44));
    next->awakeFromNib();
    next->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth);
    next->addTarget(screen, &PCMessageViewController::continueButtonTouched, ui::ControlEventTouchUpInside);
    container->addSubview(next);
    auto info = ui::makeLabel(ui::Rect(14, next->frame().minY() - 104, area.width() - 28, 100), "",
                              ui::Font::systemFont(14), ui::Color::gray(0.3f), ui::TextAlignment::Center);
    info->setNumberOfLines(0);
    info->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth);
    container->addSubview(info);
    view->addSubview(container);
    view->addSubview(buildEditorPanel(screen, area));

    screen->setView(view);
    screen->setContainerView(container);
    screen->setAvatarView(strip);
    screen->setResignButton(resign);
    screen->setMessageButton(message);
    screen->setAvatarButton(avatar);
    screen->setContinueButton(next);
    screen->setInfoLabel(info);
    return {view};
}

}  // namespace

void PCMessageViewController::registerInterface() { PCViewUtilities::registerInterface(kNibName, buildMessageView); }

void PCMessageViewController::registerScreen()
{
    registerInterface();
    PCScreenRegistry::registerMaker(PCScreenRegistry::kMessageView,
                                    [](const PCScreenArguments&) -> std::shared_ptr<ui::ViewController> {
                                        return PCMessageViewController::create();
                                    });
}
