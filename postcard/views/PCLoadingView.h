#pragma once

#include "uikit/ActivityIndicatorView.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

#include <memory>
#include <string>

// The blocking overlay a postcard screen shows while it waits: a dark box
// with a line of text and a spinner over a dimmed view. Once shown it stays
// up for a minimum time, so that a quick answer does not make it blink.
class PCLoadingView : public ui::View {
public:
    // Removes any overlay the view already holds at once, then shows a new
    // one over the view's bounds.
    static std::shared_ptr<PCLoadingView> showLoadingViewInView(ui::View& view, const std::string& text, bool animated);
    // Dismisses the first overlay of the view still up, honouring the
    // minimum time unless forced; nothing when the view holds none.
    static void hideLoadingViewForView(ui::View& view, bool animated);
    static void hideLoadingViewForView(ui::View& view, bool animated, bool force);

    // An overlay the size of the superview's bounds, not yet added or shown.
    static std::shared_ptr<PCLoadingView> initWithText(const std::string& text, const ui::View& superview);

    // Lays out and fades in; the minimum time runs from now.
    void presentAnimated(bool animated);
    // Fades in with no minimum time.
    void presentWithoutMinimumDuration();
    // Fades out and leaves the superview; before the minimum time has passed
    // (and unless forced) it waits for the rest of it first.
    void dismissAnimated(bool animated, bool force);

    // When the overlay was presented, on the main run loop's clock (minus
    // infinity for one presented without minimum: the minimum never holds it).
    double presentDate() const { return presentDate_; }
    ui::ImageView& loadingView() const { return *loadingView_; }
    ui::Label& loadingLabel() const { return *loadingLabel_; }
    ui::ActivityIndicatorView& activityView() const { return *activityView_; }

    static constexpr double kMinimumDuration = 0.6;
    static constexpr double kFadeDuration = 0.2;
    static constexpr const char* kBoxImage = "Postcard.framework/Resources/bg_loading_view.png";

    PCLoadingView(const std::string& text, const ui::Rect& frame);
    ~PCLoadingView() override;

    void layoutSubviews() override;

private:
    void _dismissAfterDelay(bool animated);
    void cancelDelayedDismissal();

    double presentDate_ = 0;
    // Set once a fade-out began: the overlay is on its way out and no longer
    // the one a later hide should find.
    bool dismissing_ = false;
    std::shared_ptr<ui::ImageView> loadingView_;
    std::shared_ptr<ui::Label> loadingLabel_;
    std::shared_ptr<ui::ActivityIndicatorView> activityView_;
};
