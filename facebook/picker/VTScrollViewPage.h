#pragma once

#include "uikit/ActivityIndicatorView.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/ImageView.h"
#include "uikit/ScrollView.h"

#include "graphics/Image.h"

#include <memory>

// One page of the photo browser: a photo that zooms up to three times, or a
// large spinner while it has none. A double tap brings a zoomed photo back
// to its whole size. The page is its own scroll view delegate, so it is made
// only through initWithFrame.
class VTScrollViewPage : public ui::ScrollView, public ui::ScrollViewDelegate {
    struct Passkey {};

public:
    static constexpr ui::Float kMaximumZoomScale = 3.0f;
    // The photo's margin at the left and right of an unzoomed page.
    static constexpr ui::Float kImageMargin = 10;
    // Seconds of the cross-fade from one photo to the next.
    static constexpr double kCrossFadeDuration = 0.3;

    // A page of `frame` showing the spinner: the aspect-fit image view, 10
    // points in from each side and growing with the page, the spinner centred
    // above it, the double tap.
    static std::shared_ptr<VTScrollViewPage> initWithFrame(const ui::Rect& frame);
    VTScrollViewPage(Passkey, const ui::Rect& frame);

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

    // The photo the page shows. A page given another photo starts unzoomed:
    // the zoom the user chose belonged to the photo the page showed before.
    int index() const { return index_; }
    void setIndex(int index);

    // Shows `image`, cross-fading from the one shown when animated; null
    // shows the spinner instead.
    void setImage(gfx::ImageRef image, bool animated);
    // Animates back to the whole photo; a double tap never zooms in.
    void handleDoubleTap(ui::GestureRecognizer* sender);

    ui::View* viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;
    // Centres the photo where it is smaller than the page; its size carries
    // the zoom and stays.
    void layoutSubviews() override;

    // A sideways drag the page cannot follow (the photo fits across it) goes
    // on to the scroll view the page lies in: the browser turns the page.
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

protected:
    bool claimDrag(ui::Point start, ui::Point now) override;

private:
    // The scroll view the page lies in, or null.
    ui::ScrollView* enclosingScrollView() const;

    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    int index_ = 0;
    // The scroll view following the drag the page handed on, while it lasts.
    std::weak_ptr<ui::ScrollView> dragTaker_;
    bool dragHandedOn_ = false;
};
