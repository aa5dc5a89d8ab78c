#include "SquareImageMaker/SquareImageMakerController.h"

#include "SquareImageMaker/SquareImageMakerControllerInterface.h"

#include "DeviceInfo/DeviceInfo.h"

#include "uikit/TapGestureRecognizer.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "graphics/ImageContext.h"

#include <algorithm>
#include <cmath>

namespace {

// DeviceInfo::currentVersionIndex() of system 4.0.
constexpr unsigned kGestureSystemVersionIndex = 40000;

// The whole number nearest to v, halves away from zero.
ui::Float nearest(ui::Float v) { return std::round(v); }

// Animates the view's alpha to `alpha` over the hint's fade after `delay`,
// letting touches through meanwhile.
void fadeView(const ui::ViewRef& view, float alpha, double delay, ui::View::Completion then = {})
{
    ui::View::animate(
        SquareImageMakerController::kHintFadeDuration, delay,
        ui::AnimationOptionAllowUserInteraction | ui::AnimationOptionBeginFromCurrentState,
        [&view, alpha] { view->setAlpha(alpha); }, std::move(then));
}

}  // namespace

SquareImageMakerController::SquareImageMakerController(gfx::ImageRef image)
    : ui::ViewController(kSquareImageMakerControllerInterfaceName), image_(std::move(image))
{
    registerSquareImageMakerControllerInterface();
}

void SquareImageMakerController::viewDidLoad()
{
    startImageViewFrame_ = contentImageView_->frame();
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    cropMode_ = !defaults.objectForKey(kSqareImageMakerControllerShowSquare).isNull() &&
        defaults.boolForKey(kSqareImageMakerControllerShowSquare);

    const ui::Rect visibleSquare = fitPhotoToSquare();
    scrollView_->setContentSize(contentImageView_->frame().size);
    scrollView_->setDelaysContentTouches(true);
    // The photo shows beyond the window, under the overlay's veil.
    scrollView_->setClipsToBounds(false);
    scrollView_->setAutoresizesSubviews(true);
    scrollView_->setDelegate(weakSelf<ui::ScrollViewDelegate>());
    scrollView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scrollView_->setMaximumZoomScale(kMaximumZoom);
    scrollView_->setMinimumZoomScale(kMinimumZoom);
    scrollView_->scrollRectToVisible(visibleSquare, false);

    contentImageView_->setImage(image_);
    contentImageView_->setUserInteractionEnabled(true);
    // Systems from 4.0 on recognise gestures (this one always does). On the
    // scroll view rather than the photo: the scroll view takes every touch of
    // the content it zooms, so a recogniser on the photo would never see one.
    if (DeviceInfo::currentVersionIndex() >= kGestureSystemVersionIndex) {
        auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
        doubleTap->setNumberOfTapsRequired(2);
        doubleTap->addTarget(this, &SquareImageMakerController::handleDoubleTap);
        scrollView_->addGestureRecognizer(doubleTap);
    }

    // The window on screen: the image view's start frame where the scroll
    // view shows its content origin.
    const ui::Rect window = startImageViewFrame_.offsetBy(scrollView_->frame().origin.x, scrollView_->frame().origin.y);
    squareView_->setSquareRect(squareView_->convertRectFromView(window, scrollView_->superview()));

    if (!cropMode_) {
        changeModeButton_->setSelected(true);
        enterKeepWholeMode();
    }
    hintView_->setAlpha(0);
    showHint();
}

ui::Rect SquareImageMakerController::fitPhotoToSquare()
{
    const ui::Rect start = contentImageView_->frame();
    const gfx::Size photo = image_ ? image_->size() : gfx::Size{};
    if (!(photo.width > 0 && photo.height > 0)) {
        fnd::log("square maker: there is no photo to fit in the square");
        return start;
    }
    const ui::Float w = photo.width, h = photo.height;
    if (w > h) {
        const ui::Float s = start.height();
        contentImageView_->setFrame(ui::Rect(0, 0, nearest(s * w / h), nearest(s)));
        return ui::Rect(nearest((s * w / h - s) * 0.5f), 0, s, s);
    }
    const ui::Float s = start.width();
    contentImageView_->setFrame(ui::Rect(0, 0, nearest(s), nearest(s * h / w)));
    return ui::Rect(0, nearest((s * h / w - s) * 0.5f), s, s);
}

void SquareImageMakerController::enterKeepWholeMode()
{
    cropMode_ = false;
    squareView_->setAlpha(0);
    scrollView_->setUserInteractionEnabled(false);
    scrollView_->setZoomScale(1.0f);
    savedFrame_ = contentImageView_->frame();
    // From the top of the screen, whatever the window's place, and centred
    // on the window as the window is on the screen.
    contentImageView_->setFrame(ui::Rect(std::round((startImageViewFrame_.width() - kKeepWholeWidth) / 2),
                                         -scrollView_->frame().origin.y - scrollView_->contentInset().top,
                                         kKeepWholeWidth, kKeepWholeHeight));
    contentImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    scrollView_->setMinimumZoomScale(1.0f);
    scrollView_->setMaximumZoomScale(1.0f);
    scrollView_->scrollRectToVisible(ui::Rect(0, 0, startImageViewFrame_.width(), startImageViewFrame_.height()),
                                     false);
}

void SquareImageMakerController::enterCropMode()
{
    cropMode_ = true;
    contentImageView_->setFrame(savedFrame_);
    squareView_->setAlpha(1);
    scrollView_->setMinimumZoomScale(kMinimumZoom);
    scrollView_->setMaximumZoomScale(kMaximumZoom);
    scrollView_->setZoomScale(1.0f);
    scrollView_->setUserInteractionEnabled(true);
    centreSquare();
}

void SquareImageMakerController::centreSquare()
{
    const ui::Float w = savedFrame_.width(), h = savedFrame_.height();
    const ui::Rect centre =
        w > h ? ui::Rect(nearest((w - h) * 0.5f), 0, h, h) : ui::Rect(0, nearest((h - w) * 0.5f), w, w);
    scrollView_->scrollRectToVisible(centre, false);
}

void SquareImageMakerController::showHint()
{
    if (hintLabel_)
        hintLabel_->setText(cropMode_ ? kCropHint : kKeepWholeHint);
    const unsigned showing = ++hintShowing_;
    fadeView(hintView_, 1, 0, [weak = weakSelf<SquareImageMakerController>(), showing](bool) {
        auto self = weak.lock();
        if (self && self->hintShowing_ == showing)
            fadeView(self->hintView_, 0, kHintReadingTime);
    });
}

void SquareImageMakerController::changeModeButtonClick(ui::Control* /*sender*/)
{
    const bool keepWhole = !changeModeButton_->isSelected();
    ui::View::animate(kModeSwitchDuration, 0, ui::AnimationOptionCurveEaseInOut, [this, keepWhole] {
        changeModeButton_->setSelected(keepWhole);
        if (keepWhole)
            enterKeepWholeMode();
        else
            enterCropMode();
    });
    fnd::UserDefaults::standard().setBool(cropMode_, kSqareImageMakerControllerShowSquare);
    showHint();
}

void SquareImageMakerController::handleDoubleTap(ui::GestureRecognizer* /*sender*/)
{
    scrollView_->setZoomScale(1.0f, true);
}

ui::View* SquareImageMakerController::viewForZoomingInScrollView(ui::ScrollView& /*scrollView*/)
{
    return contentImageView_.get();
}

void SquareImageMakerController::okButtonClick(ui::Control* /*sender*/)
{
    fnd::UserDefaults::standard().synchronize();
    if (auto d = delegate())
        if (ui::ViewRef waiting = d->waiting_view()) {
            ui::Rect frame = waiting->frame();
            frame.origin.x = kWaitingViewX;
            waiting->setFrame(frame);
            view()->addSubview(waiting);
        }
    // One turn of the loop first, so the waiting view is on screen before
    // the cut is drawn.
    fnd::RunLoop::main().performAfterDelay(0, weakSelf<SquareImageMakerController>(),
                                           [](SquareImageMakerController& self) { self.finishViewController(); });
}

void SquareImageMakerController::cancelButtonClick(ui::Control* /*sender*/)
{
    fnd::UserDefaults::standard().synchronize();
    if (auto d = delegate())
        d->squareImageMakerControllerDidFinish(*this);
}

void SquareImageMakerController::finishViewController()
{
    const gfx::ImageRef cropped = cropMode_ ? cutSquare() : nullptr;
    if (auto d = delegate())
        d->squareImageMakerControllerDidFinish(*this, contentImageView_->image(), cropped);
}

gfx::ImageRef SquareImageMakerController::cutSquare() const
{
    const ui::Size content = scrollView_->contentSize();
    const ui::Size square = startImageViewFrame_.size;
    if (!image_ || (content.width == square.width && content.height == square.height))
        return nullptr;
    const gfx::Size photo = image_->size();
    const ui::Float k = photo.width / content.width;  // photo pixels per content point
    const ui::Float W = nearest(photo.width * square.width / content.width);
    const ui::Float H = nearest(photo.height * square.height / content.height);
    const ui::Point offset = scrollView_->contentOffset();
    const ui::EdgeInsets inset = scrollView_->contentInset();
    // Rounding the origin and the size apart could reach one pixel past the
    // photo's edge, which would leave a transparent line in the cut.
    const ui::Float X = std::clamp(nearest(k * (offset.x + inset.left)), 0.0f, std::max(0.0f, photo.width - W));
    const ui::Float Y = std::clamp(nearest(k * (offset.y + inset.top)), 0.0f, std::max(0.0f, photo.height - H));
    if (!gfx::beginImageContext(gfx::Size{W, H}, false, 1))
        return nullptr;
    image_->drawInRect(ui::Rect(-X, -Y, photo.width, photo.height));
    gfx::ImageRef cut = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return cut;
}
