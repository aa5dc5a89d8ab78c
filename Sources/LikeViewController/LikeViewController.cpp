#include "LikeViewController/LikeViewController.h"

#include "ShareManager/VTShareManager.h"

#include "uikit/Nib.h"
#include "uikit/Screen.h"
#include "uikit/ViewBuilders.h"

#include <mutex>
#include <string>

namespace {

constexpr ui::Float kBodyWidth = 460;
constexpr ui::Float kBodyHeight = 420;
constexpr ui::Float kBodyMargin = 30;
constexpr ui::Float kButtonHeight = 50;
constexpr ui::Float kButtonSpacing = 62;
constexpr ui::Float kFirstButtonTop = 90;

const ui::Color kBodyColor = ui::Color::rgba(0.95f, 0.95f, 0.97f);
const ui::Color kTitleColor = ui::Color::rgba(0.13f, 0.2f, 0.35f);
const ui::Color kServiceButtonColor = ui::Color::rgba(0.23f, 0.35f, 0.6f);

// The interface: a screen-sized view, clear until the panel is shown, with
// the body at the top centre holding the title, the four service buttons in
// a column and Back under them.
std::vector<std::shared_ptr<ui::Responder>> buildLikePanel(ui::Responder* owner)
{
    using Panel = LikeViewController;
    auto* panel = static_cast<Panel*>(owner);
    auto view = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    view->setBackgroundColor(ui::Color::clear());
    view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto body =
        std::make_shared<ui::View>(ui::Rect((view->bounds().width() - kBodyWidth) / 2, 0, kBodyWidth, kBodyHeight));
    body->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    body->setBackgroundColor(kBodyColor);
    body->layer().setCornerRadius(12);
    view->addSubview(body);

    const ui::Float inner = kBodyWidth - 2 * kBodyMargin;
    body->addSubview(ui::makeLabel(ui::Rect(kBodyMargin, 24, inner, 40),
                                   "Do you like " + std::string(kVTShareManagerImageName) + "?",
                                   ui::Font::boldSystemFont(22), kTitleColor, ui::TextAlignment::Center));
    struct Service {
        const char* title;
        void (Panel::*action)();
    };
    const Service services[] = {
        {"Recommend by Mail", &Panel::mailReccomendClick},
        {"Rate in the App Store", &Panel::appStoreRateClick},
        {"Like on Facebook", &Panel::buttonFacebookTouch},
        {"Tweet about It", &Panel::twitterLikeClick},
    };
    ui::Float top = kFirstButtonTop;
    for (const Service& service : services) {
        auto button = ui::makeButton(ui::Rect(kBodyMargin, top, inner, kButtonHeight), service.title,
                                     ui::Font::boldSystemFont(18), ui::Color::white());
        button->setBackgroundColor(kServiceButtonColor);
        button->layer().setCornerRadius(8);
        button->addTarget(panel, service.action, ui::ControlEventTouchUpInside);
        body->addSubview(button);
        top += kButtonSpacing;
    }
    auto back = ui::makeButton(ui::Rect(kBodyMargin, top + 10, inner, kButtonHeight), "Back", ui::Font::systemFont(18),
                               kTitleColor);
    back->addTarget(panel, &Panel::backButtonClick, ui::ControlEventTouchUpInside);
    body->addSubview(back);
    // The panel dims the screen and keeps the keys: Escape is Back.
    back->setKeyEquivalent("Escape");
    view->setModalLayer(true);

    panel->setMovebleView(body);
    panel->setView(view);
    return {view};
}

VTShareManager& shareManager() { return *VTShareManager::defaultManager(); }

// The body's frame moved up by its own height: just above where it was.
ui::Rect raisedByItsHeight(const ui::View& body)
{
    ui::Rect frame = body.frame();
    frame.origin.y -= frame.size.height;
    return frame;
}

}  // namespace

LikeViewController::LikeViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildLikePanel); });
}

void LikeViewController::viewDidLoad()
{
    movebleView_->setFrame(raisedByItsHeight(*movebleView_));
    ui::Rect shown = movebleView_->frame();
    shown.origin.y = 0;
    // The screen darkens at once: the view is not in the window yet, and a
    // colour change animated before it is did not reach the screen.
    view()->setBackgroundColor(ui::Color::gray(0, kDimmedBackgroundAlpha));
    ui::View::animate(kSlideDuration, [body = movebleView_, shown] { body->setFrame(shown); });
}

void LikeViewController::mailReccomendClick() { shareManager().recommendViaEmail(); }

void LikeViewController::appStoreRateClick() { shareManager().reviewAppOnAppStore(); }

void LikeViewController::buttonFacebookTouch() { shareManager().likeAppOnFacebook(); }

void LikeViewController::twitterLikeClick() { shareManager().likeAppOnTwitter(); }

void LikeViewController::backButtonClick()
{
    auto weak = weakSelf<LikeViewController>();
    ui::View::animate(
        kSlideDuration,
        [body = movebleView_, view = view()] {
            body->setFrame(raisedByItsHeight(*body));
            view->setBackgroundColor(ui::Color::clear());
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto owner = self->delegate())
                owner->likeViewControllerDidFinish(*self);
        });
}
