#include "LikeViewController/LikeViewController.h"

#include "uikit/Application.h"
#include "uikit/Nib.h"
#include "uikit/Screen.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <mutex>

namespace {

const ui::Color kTint = ui::Color::rgba(0.0f, 0.48f, 1.0f);

// The panel's view slides its owner in when the delegate puts it on screen.
class LikePanelView : public ui::View {
public:
    LikePanelView(const ui::Rect& frame, LikeViewController* owner) : ui::View(frame), owner_(owner) {}
    void didMoveToSuperview() override
    {
        if (superview())
            owner_->slideIn();
    }

private:
    // The controller owns this view, so it outlives every call from it.
    LikeViewController* owner_;
};

std::vector<std::shared_ptr<ui::Responder>> buildPanel(ui::Responder* owner)
{
    auto* panel = static_cast<LikeViewController*>(owner);
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto view = std::make_shared<LikePanelView>(
        ui::Rect(screen.size.width, 0, LikeViewController::kPanelWidth, screen.size.height), panel);
    view->setBackgroundColor(ui::Color::gray(0.96f));
    auto title = ui::makeLabel(ui::Rect(20, 40, 280, 60), "Do you like Lumetra?", ui::Font::boldSystemFont(20),
                               ui::Color::black(), ui::TextAlignment::Center);
    view->addSubview(title);
    auto store = ui::makeButton(ui::Rect(20, 130, 280, 50), "Rate on the App Store", ui::Font::systemFont(18), kTint);
    store->addTarget(panel, &LikeViewController::onStoreTouched, ui::ControlEventTouchUpInside);
    view->addSubview(store);
    auto back = ui::makeButton(ui::Rect(20, screen.size.height - 80, 280, 50), "Back", ui::Font::systemFont(18), kTint);
    back->addTarget(panel, &LikeViewController::onBackTouched, ui::ControlEventTouchUpInside);
    view->addSubview(back);
    panel->setView(view);
    return {view};
}

}  // namespace

LikeViewController::LikeViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildPanel); });
}

void LikeViewController::slideIn()
{
    ui::View* container = view()->superview();
    const ui::Float containerWidth = container->bounds().size.width;
    ui::Rect frame = view()->frame();
    frame.origin.x = containerWidth;
    view()->setFrame(frame);
    frame.origin.x = containerWidth - kPanelWidth;
    ui::View::animate(kSlideDuration, [view = view(), frame] { view->setFrame(frame); });
}

void LikeViewController::onStoreTouched()
{
    const std::string page = fnd::Settings::shared().string(kStorePageSetting);
    if (page.empty() || !ui::Application::sharedApplication().openURL(page))
        fnd::log("like panel: the store page \"" + page + "\" (setting " + std::string(kStorePageSetting) +
                 ") could not be opened");
}

void LikeViewController::onBackTouched()
{
    if (leaving_)
        return;
    leaving_ = true;
    ui::Rect frame = view()->frame();
    frame.origin.x += kPanelWidth;
    auto weak = weakSelf<LikeViewController>();
    ui::View::animate(
        kSlideDuration, [view = view(), frame] { view->setFrame(frame); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto d = self->delegate())
                d->likeViewControllerDidFinish(*self);
        });
}
