#include "facebook/picker/VTScrollViewPage.h"

#include "uikit/TapGestureRecognizer.h"

#include "foundation/WeakSelf.h"

#include <cmath>
#include <utility>

std::shared_ptr<VTScrollViewPage> VTScrollViewPage::initWithFrame(const ui::Rect& frame)
{
    auto page = std::make_shared<VTScrollViewPage>(Passkey{}, frame);
    page->setDelegate(page->weakSelf<ui::ScrollViewDelegate>());
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->addTarget(page.get(), &VTScrollViewPage::handleDoubleTap);
    page->addGestureRecognizer(doubleTap);
    return page;
}

VTScrollViewPage::VTScrollViewPage(Passkey, const ui::Rect& frame)
    : ui::ScrollView(frame),
      imageView_(std::make_shared<ui::ImageView>(
          ui::Rect(kImageMargin, frame.origin.y, frame.size.width - 2 * kImageMargin, frame.size.height))),
      activityIndicator_(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge))
{
    imageView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(imageView_);

    const ui::Rect area = bounds();
    activityIndicator_->setCenter(ui::Point{area.midX(), area.midY()});
    activityIndicator_->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                                            ui::FlexibleBottomMargin);
    activityIndicator_->setHidesWhenStopped(true);
    addSubview(activityIndicator_);

    setMaximumZoomScale(kMaximumZoomScale);
}

void VTScrollViewPage::setIndex(int index)
{
    if (index != index_)
        setZoomScale(1.0f, false);
    index_ = index;
}

void VTScrollViewPage::setImage(gfx::ImageRef image, bool animated)
{
    if (!image) {
        activityIndicator_->startAnimating();
        imageView_->setImage(nullptr);
        imageView_->setAlpha(0);
        return;
    }
    activityIndicator_->stopAnimating();
    if (!animated) {
        imageView_->setImage(std::move(image));
        imageView_->setAlpha(1);
        return;
    }
    // The photo shown until now stays above the new one and fades away
    // while the new one comes in.
    auto previous = std::make_shared<ui::ImageView>(imageView_->frame());
    previous->setContentMode(imageView_->contentMode());
    previous->setImage(imageView_->image());
    insertSubviewAbove(previous, imageView_.get());
    imageView_->setImage(std::move(image));
    auto shown = imageView_;
    ui::View::animate(
        kCrossFadeDuration,
        [previous, shown] {
            previous->setAlpha(0);
            shown->setAlpha(1);
        },
        [previous](bool /*finished*/) { previous->removeFromSuperview(); });
}

void VTScrollViewPage::handleDoubleTap(ui::GestureRecognizer* /*sender*/) { setZoomScale(1.0f, true); }

ui::View* VTScrollViewPage::viewForZoomingInScrollView(ui::ScrollView& /*scrollView*/) { return imageView_.get(); }

void VTScrollViewPage::scrollViewDidZoom(ui::ScrollView& /*scrollView*/) { setNeedsLayout(); }

void VTScrollViewPage::layoutSubviews()
{
    ui::ScrollView::layoutSubviews();
    const ui::Size page = bounds().size;
    // The frame is the zoomed one; moving the centre keeps the zoom's transform.
    const ui::Size shown = imageView_->frame().size;
    const ui::Float x = shown.width < page.width ? (page.width - shown.width) / 2 : kImageMargin;
    const ui::Float y = shown.height < page.height ? (page.height - shown.height) / 2 : 0;
    imageView_->setCenter(ui::Point{x + shown.width / 2, y + shown.height / 2});
}

// ---- handing a drag on

ui::ScrollView* VTScrollViewPage::enclosingScrollView() const
{
    for (ui::View* view = superview(); view; view = view->superview())
        if (auto* scrollView = dynamic_cast<ui::ScrollView*>(view))
            return scrollView;
    return nullptr;
}

bool VTScrollViewPage::claimDrag(ui::Point start, ui::Point now)
{
    const bool sideways = std::abs(now.x - start.x) > std::abs(now.y - start.y);
    const bool photoFitsAcross = !(maximumContentOffset().x > minimumContentOffset().x);
    ui::ScrollView* taker = enclosingScrollView();
    if (!sideways || !photoFitsAcross || !taker)
        return false;
    dragTaker_ = fnd::weakOf(taker);
    dragHandedOn_ = false;
    return true;
}

void VTScrollViewPage::touchesMoved(const ui::TouchSet& touches, const ui::Event& event)
{
    ui::ScrollView::touchesMoved(touches, event);
    auto taker = dragTaker_.lock();
    if (!taker)
        return;
    // The taker's drag starts where the finger is now.
    if (!std::exchange(dragHandedOn_, true))
        taker->touchesBegan(touches, event);
    taker->touchesMoved(touches, event);
}

void VTScrollViewPage::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    ui::ScrollView::touchesEnded(touches, event);
    auto taker = std::exchange(dragTaker_, {}).lock();
    if (taker && std::exchange(dragHandedOn_, false))
        taker->touchesEnded(touches, event);
}

void VTScrollViewPage::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event)
{
    ui::ScrollView::touchesCancelled(touches, event);
    auto taker = std::exchange(dragTaker_, {}).lock();
    if (taker && std::exchange(dragHandedOn_, false))
        taker->touchesCancelled(touches, event);
}
