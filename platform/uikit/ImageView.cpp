#include "uikit/ImageView.h"

#include "uikit/Animator.h"

#include "foundation/RunLoop.h"

#include <cmath>

namespace ui {

namespace {
constexpr const char* kFrameSelector = "imageViewNextFrame";
}

ImageView::ImageView(gfx::ImageRef image) : View(image ? Rect(Point{}, image->size()) : Rect())
{
    setUserInteractionEnabled(false);
    setImage(std::move(image));
}

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::~ImageView() { fnd::RunLoop::main().cancelPreviousPerformRequests(this, kFrameSelector); }

void ImageView::showCurrent()
{
    if (animating_ && frame_)
        layer().setContents(frame_);
    else if (highlighted_ && highlightedImage_)
        layer().setContents(highlightedImage_);
    else
        layer().setContents(image_);
}

void ImageView::setImage(gfx::ImageRef image)
{
    image_ = std::move(image);
    showCurrent();
}

void ImageView::setHighlightedImage(gfx::ImageRef image)
{
    highlightedImage_ = std::move(image);
    showCurrent();
}

void ImageView::setHighlighted(bool on)
{
    highlighted_ = on;
    showCurrent();
}

void ImageView::setAnimationImages(std::vector<gfx::ImageRef> images)
{
    const bool was = animating_;
    stopAnimating();
    animationImages_ = std::move(images);
    if (was)
        startAnimating();
}

void ImageView::setAnimationDuration(double seconds)
{
    animationDuration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

double ImageView::frameDuration() const
{
    const double n = double(animationImages_.size());
    return animationDuration_ > 0 ? animationDuration_ / n : 1.0 / 30;
}

void ImageView::startAnimating()
{
    if (animating_ || animationImages_.empty())
        return;
    animating_ = true;
    animationStart_ = Animator::instance().now();
    frame_ = animationImages_.front();
    showCurrent();
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kFrameSelector);
    scheduleTick(frameDuration());
}

void ImageView::stopAnimating()
{
    if (!animating_)
        return;
    animating_ = false;
    frame_.reset();
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kFrameSelector);
    showCurrent();
}

void ImageView::tick()
{
    if (!animating_ || animationImages_.empty())
        return;
    const double per = frameDuration();
    const double elapsed = Animator::instance().now() - animationStart_;
    // The frame is the time elapsed over the frame length; a tiny tolerance
    // keeps a frame boundary reached exactly from rounding down.
    const auto index = static_cast<long long>(std::floor(elapsed / per + 1e-9));
    const auto n = static_cast<long long>(animationImages_.size());
    if (animationRepeatCount_ > 0 && index >= n * animationRepeatCount_) {
        stopAnimating();
        return;
    }
    frame_ = animationImages_[size_t(index % n)];
    showCurrent();
    const double next = animationStart_ + double(index + 1) * per - Animator::instance().now();
    scheduleTick(next);
}

void ImageView::scheduleTick(double delaySeconds)
{
    fnd::RunLoop::main().performAfterDelay(
        delaySeconds, weakSelf<ImageView>(), [](ImageView& view) { view.tick(); }, kFrameSelector);
}

Size ImageView::sizeThatFits(Size /*size*/) const { return image_ ? image_->size() : Size{0, 0}; }

}  // namespace ui
