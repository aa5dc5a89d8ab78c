#include "postcard/views/PCLoadingView.h"

#include "postcard/views/PCViewUtilities.h"

#include "uikit/ViewBuilders.h"

#include "foundation/RunLoop.h"

#include "graphics/Text.h"

#include <limits>

namespace {

constexpr ui::Float kBoxHeight = 125;
constexpr ui::Float kBoxTextMargin = 40;
constexpr ui::Float kLabelTop = 35;
constexpr ui::Float kLabelHeight = 22;
constexpr ui::Float kSpinnerCentreY = 76;
constexpr int kBoxCap = 9;
constexpr const char* kDismissSelector = "_dismissAfterDelay";

ui::Font labelFont() { return ui::Font::boldSystemFont(16); }

fnd::RunLoop& mainLoop() { return fnd::RunLoop::main(); }

}  // namespace

PCLoadingView::PCLoadingView(const std::string& text, const ui::Rect& frame) : ui::View(frame)
{
    setAlpha(0);
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    setBackgroundColor(ui::Color::black().withAlpha(0.65f));

    loadingView_ = std::make_shared<ui::ImageView>(PCViewUtilities::stretchableImageNamed(kBoxImage, kBoxCap, kBoxCap));
    loadingLabel_ = ui::makeLabel({}, text, labelFont(), ui::Color::white(), ui::TextAlignment::Center);
    activityView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    activityView_->setColor(ui::Color::white());
    activityView_->startAnimating();
    loadingView_->addSubview(loadingLabel_);
    loadingView_->addSubview(activityView_);
    addSubview(loadingView_);
}

PCLoadingView::~PCLoadingView() { cancelDelayedDismissal(); }

std::shared_ptr<PCLoadingView> PCLoadingView::initWithText(const std::string& text, const ui::View& superview)
{
    return std::make_shared<PCLoadingView>(text, superview.bounds());
}

std::shared_ptr<PCLoadingView> PCLoadingView::showLoadingViewInView(ui::View& view, const std::string& text,
                                                                    bool animated)
{
    // Every overlay already there goes at once, a fading one too: the new
    // one is the only one the user should see.
    const std::vector<ui::ViewRef> subviews = view.subviews();
    for (const ui::ViewRef& subview : subviews)
        if (auto* old = dynamic_cast<PCLoadingView*>(subview.get()))
            old->dismissAnimated(false, true);

    auto overlay = initWithText(text, view);
    view.addSubview(overlay);
    overlay->presentAnimated(animated);
    return overlay;
}

void PCLoadingView::hideLoadingViewForView(ui::View& view, bool animated)
{
    hideLoadingViewForView(view, animated, false);
}

void PCLoadingView::hideLoadingViewForView(ui::View& view, bool animated, bool force)
{
    for (const ui::ViewRef& subview : view.subviews()) {
        auto* overlay = dynamic_cast<PCLoadingView*>(subview.get());
        if (overlay && !overlay->dismissing_) {
            overlay->dismissAnimated(animated, force);
            return;
        }
    }
}

void PCLoadingView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const ui::Float boxWidth = gfx::sizeWithFont(loadingLabel_->text(), labelFont()).width + kBoxTextMargin;
    const ui::Rect area = bounds();
    loadingView_->setFrame(ui::Rect(area.origin.x + (area.size.width - boxWidth) / 2,
                                    area.origin.y + (area.size.height - kBoxHeight) / 2, boxWidth, kBoxHeight)
                               .integral());
    const ui::Float width = loadingView_->bounds().size.width;
    loadingLabel_->setFrame({0, kLabelTop, width, kLabelHeight});
    activityView_->setCenter({width / 2, kSpinnerCentreY});
}

void PCLoadingView::presentAnimated(bool animated)
{
    presentDate_ = mainLoop().now();
    layoutSubviews();
    if (animated)
        ui::View::animate(kFadeDuration, [this] { setAlpha(1); });
    else
        setAlpha(1);
}

void PCLoadingView::presentWithoutMinimumDuration()
{
    presentAnimated(true);
    presentDate_ = -std::numeric_limits<double>::infinity();
}

void PCLoadingView::dismissAnimated(bool animated, bool force)
{
    cancelDelayedDismissal();
    const double shownFor = mainLoop().now() - presentDate_;
    if (!force && shownFor < kMinimumDuration) {
        mainLoop().performAfterDelay(
            kMinimumDuration - shownFor, weakSelf<PCLoadingView>(),
            [animated](PCLoadingView& overlay) { overlay._dismissAfterDelay(animated); }, kDismissSelector);
        return;
    }
    dismissing_ = true;
    if (!animated) {
        removeFromSuperview();
        return;
    }
    auto weak = weakSelf<PCLoadingView>();
    ui::View::animate(
        kFadeDuration, [this] { setAlpha(0); },
        [weak](bool) {
            if (auto self = weak.lock())
                self->removeFromSuperview();
        });
}

void PCLoadingView::_dismissAfterDelay(bool animated) { dismissAnimated(animated, true); }

void PCLoadingView::cancelDelayedDismissal() { mainLoop().cancelPreviousPerformRequests(this, kDismissSelector); }
