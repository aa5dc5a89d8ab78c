#include "postcard/views/PCModalView.h"

#include "uikit/Application.h"
#include "uikit/ViewBuilders.h"
#include "uikit/Window.h"

#include "foundation/DispatchQueue.h"

#include <numbers>

namespace {

constexpr ui::Float kLogoOffset = 30;
constexpr float kCardCornerRadius = 5;
constexpr float kBackWhite = 0.94f;

ui::Float restingTop(ui::InterfaceOrientation orientation)
{
    return ui::isLandscape(orientation) ? PCModalView::kLandscapeCardTop : PCModalView::kPortraitCardTop;
}

// This window stands upright in landscape right, so the view turns by the
// interface's angle from there: a quarter back for portrait, a half for
// landscape left.
ui::Float turnFromLandscapeRight(ui::InterfaceOrientation orientation)
{
    constexpr ui::Float quarter = std::numbers::pi_v<ui::Float> / 2;
    switch (orientation) {
    case ui::InterfaceOrientation::LandscapeRight: return 0;
    case ui::InterfaceOrientation::LandscapeLeft: return 2 * quarter;
    case ui::InterfaceOrientation::PortraitUpsideDown: return quarter;
    case ui::InterfaceOrientation::Portrait: break;
    }
    return -quarter;
}

}  // namespace

PCModalView::PCModalView(const ui::Rect& frame, ui::ViewRef presentingView)
    : ui::View(frame), presentingView_(std::move(presentingView))
{
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    // The card keeps the keys to itself: its screens' Cancel answers Escape.
    setModalLayer(true);

    background_ = std::make_shared<ui::View>(bounds());
    background_->setBackgroundColor(ui::Color::black().withAlpha(kBackgroundAlpha));
    background_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    addSubview(background_);

    container_ = std::make_shared<ui::View>(
        ui::Rect((bounds().size.width - kCardSize.width) / 2, 0, kCardSize.width, kCardSize.height).integral());
    container_->setBackgroundColor(ui::Color::white());
    container_->layer().setCornerRadius(kCardCornerRadius);
    container_->setClipsToBounds(true);
    container_->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleBottomMargin);
    addSubview(container_);

    const ui::Rect card(0, 0, kCardSize.width, kCardSize.height);
    back_ = std::make_shared<ui::View>(card);
    back_->setBackgroundColor(ui::Color::gray(kBackWhite));
    auto logo = ui::makeImageView(card.offsetBy(0, kLogoOffset), std::string_view(kLogoImage));
    logo->setContentMode(ui::ContentMode::Top);
    back_->addSubview(logo);
    container_->addSubview(back_);

    if (presentingView_)
        presentingView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
}

PCModalView::~PCModalView()
{
    if (presentingView_ && presentingView_->superview())
        presentingView_->removeFromSuperview();
}

std::shared_ptr<PCModalView> PCModalView::initWithFrame(const ui::Rect& frame, ui::ViewRef presentingView)
{
    return std::make_shared<PCModalView>(frame, std::move(presentingView));
}

void PCModalView::setCardTop(ui::Float top)
{
    ui::Rect card = container_->frame();
    card.origin.y = top;
    container_->setFrame(card.integral());
}

void PCModalView::updateForOrientation(ui::InterfaceOrientation orientation)
{
    setCardTop(restingTop(orientation));
    setTransform(ui::AffineTransform::makeRotation(turnFromLandscapeRight(orientation)));
    // Over the whole window whichever way it turned: a quarter turn swaps
    // the sides.
    const ui::Window* host = window();
    const ui::Rect area = host ? host->bounds() : ui::Rect();
    const bool quarterTurn = !ui::isLandscape(orientation);
    setBounds(
        {0, 0, quarterTurn ? area.size.height : area.size.width, quarterTurn ? area.size.width : area.size.height});
    setCenter({area.origin.x + area.size.width / 2, area.origin.y + area.size.height / 2});
}

void PCModalView::setBackgroundClear(bool clear)
{
    background_->setBackgroundColor(clear ? ui::Color::clear() : ui::Color::black().withAlpha(kBackgroundAlpha));
}

void PCModalView::showContent()
{
    if (!presentingView_)
        return;
    presentingView_->setFrame(container_->bounds());
    container_->addSubview(presentingView_);
}

void PCModalView::presentInView(ui::View& target, bool flip, Completion completion)
{
    setFrame(target.bounds());
    const ui::Float top = restingTop(ui::Application::sharedApplication().statusBarOrientation());
    if (!flip) {
        back_->removeFromSuperview();
        showContent();
    }
    target.addSubview(weakSelf<PCModalView>().lock());
    setCardTop(target.frame().maxY());
    background_->setAlpha(0);

    ui::View::animate(
        flip ? kFlipPresentDuration : kPlainPresentDuration,
        [this, top] {
            background_->setAlpha(1);
            setCardTop(top);
        },
        [completion = flip ? Completion() : completion](bool) {
            if (completion)
                completion();
        });
    if (!flip)
        return;
    flipInPending_ = true;
    auto weak = weakSelf<PCModalView>();
    fnd::DispatchQueue::main()->after(kFlipInDelay, [weak, completion = std::move(completion)] {
        if (auto self = weak.lock(); self && self->flipInPending_)
            self->turnToContent(completion);
    });
}

void PCModalView::turnToContent(Completion completion)
{
    flipInPending_ = false;
    if (presentingView_)
        presentingView_->setFrame(container_->bounds());
    ui::View::transitionFromView(back_, presentingView_, kFlipInDuration, ui::AnimationOptionTransitionFlipFromLeft,
                                 [completion = std::move(completion)](bool) {
                                     if (completion)
                                         completion();
                                 });
}

void PCModalView::dismissWithCompletion(Completion completion, bool flip)
{
    // A card dismissed before it turned over never turns now.
    flipInPending_ = false;
    const ui::Float bottom = frame().maxY();
    if (flip) {
        // Back to the logo, from whichever side the card shows.
        ui::View::transition(
            container_.get(), kFlipBackDuration, ui::AnimationOptionTransitionFlipFromRight,
            [this] {
                if (presentingView_ && presentingView_->superview() == container_.get())
                    presentingView_->removeFromSuperview();
                container_->addSubview(back_);
            },
            [completion](bool) {
                if (completion)
                    completion();
            });
    }
    auto weak = weakSelf<PCModalView>();
    ui::View::animate(
        kDismissDuration, flip ? kSlideOutDelayAfterFlip : 0, ui::AnimationOptionNone,
        [this, bottom] {
            setCardTop(bottom);
            container_->setTransform(ui::AffineTransform::makeRotation(kDismissTilt));
            background_->setAlpha(0);
        },
        [weak, completion = flip ? Completion() : std::move(completion)](bool) {
            if (completion)
                completion();
            if (auto self = weak.lock())
                self->removeFromSuperview();
        });
}
