#include "postcard/screens/PCCropViewController.h"

#include "postcard/screens/PCRouteManager.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/session/PCAnalyticsLogger.h"
#include "postcard/session/PCPhotoManager.h"
#include "postcard/views/PCImageUtilities.h"
#include "postcard/views/PCLoadingView.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/NavigationController.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRouteAfterCrop = 1;
const gfx::Size kLandscapePrintSize{1800, 1200};
const gfx::Size kPortraitPrintSize{1200, 1800};

// How a photo of `size` sits in the crop window: the card's orientation, the
// window, the zoom limit, the photo's size at zoom 1 and its display copy.
struct CropGeometry {
    bool landscape = true;
    // The photo's width fills the window (else its height does).
    bool widthFills = true;
    ui::Rect window;
    ui::Float maximumZoomScale = 1;

    explicit CropGeometry(gfx::Size photo)
    {
        landscape = photo.height <= photo.width;
        const ui::Float limit = landscape ? ui::Float(2) / 3 : ui::Float(1.5);
        widthFills = photo.width > 0 && photo.height / photo.width >= limit;
        if (landscape)
            window = PCViewUtilities::isPad() ? ui::Rect(0, 79, 540, 359) : ui::Rect(0, 72, 320, 213);
        else
            window = PCViewUtilities::isPad() ? ui::Rect(98, 0, 344, 516) : ui::Rect(42, 0, 237, 356);
        const gfx::Size print = landscape ? kLandscapePrintSize : kPortraitPrintSize;
        // At the limit the window covers as many of the photo's pixels as the print has.
        maximumZoomScale = std::max<ui::Float>(1, widthFills ? photo.width / print.width : photo.height / print.height);
    }

    // The photo covering the window at zoom 1.
    gfx::Size imageViewSize(gfx::Size photo) const
    {
        if (widthFills)
            return {window.width(), photo.height * window.width() / photo.width};
        return {photo.width * window.height() / photo.height, window.height()};
    }

    // The size of the copy shown on screen; the photo's own when it is small.
    gfx::Size displayCopySize(gfx::Size photo) const
    {
        const gfx::Size bound = landscape ? gfx::Size{640, 426} : gfx::Size{426, 640};
        if (photo.width <= bound.width || photo.height <= bound.height)
            return photo;
        if (!widthFills)
            return {bound.height * photo.width / photo.height, bound.height};
        return {bound.width, bound.width * photo.height / photo.width};
    }
};

}  // namespace

std::shared_ptr<PCCropViewController> PCCropViewController::create()
{
    registerInterface();
    return std::make_shared<PCCropViewController>();
}

PCCropViewController::PCCropViewController() : ui::ViewController(kNibName) { setTitle("Move and Scale"); }

void PCCropViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    scrollView_->setDelegate(weakSelf<ui::ScrollViewDelegate>());
    scrollView_->setMinimumZoomScale(1);
    scrollView_->setScrollIndicatorInsets(ui::EdgeInsets{3, 3, 3, 3});
    if (auto router = PCRouteManager::sharedManager())
        continueButton_->setTitle(router->continueStringForCurrentRoute(kRouteAfterCrop));
}

void PCCropViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    activityView_->startAnimating();
    _prepareCropUtility();
}

void PCCropViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    PCAnalyticsLogger::logEvent("VIEW_crop");
}

void PCCropViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    PCLoadingView::hideLoadingViewForView(*view(), false);
}

bool PCCropViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

unsigned PCCropViewController::supportedInterfaceOrientations() const { return ui::InterfaceOrientationMaskPortrait; }

ui::View* PCCropViewController::viewForZoomingInScrollView(ui::ScrollView&) { return imageView_.get(); }

void PCCropViewController::scrollViewDidEndZooming(ui::ScrollView&, ui::View*, ui::Float) {}

void PCCropViewController::continueButtonTouched() { _performCrop(); }

gfx::Rect PCCropViewController::cropRectInPhoto(gfx::Size photo, ui::Point offset, ui::Size window, ui::Size shown)
{
    return gfx::Rect(
        std::floor(offset.x / shown.width * photo.width), std::floor(offset.y / shown.height * photo.height),
        std::ceil(window.width / shown.width * photo.width), std::ceil(window.height / shown.height * photo.height));
}

void PCCropViewController::_prepareCropUtility()
{
    auto photos = PCPhotoManager::sharedManager();
    const gfx::ImageRef photo = photos ? photos->firstOriginalAsset() : nullptr;
    const gfx::Size size = photo ? photo->size() : gfx::Size{0, 0};
    const CropGeometry geometry(size);
    ui::Rect window = geometry.window;
    // A screen without a photo (or an empty one) has nothing to lay out: every
    // size below is a ratio of the photo's.
    if (size.width <= 0 || size.height <= 0) {
        scrollView_->setFrame(window);
        activityView_->stopAnimating();
        return;
    }
    scrollView_->setZoomScale(1);
    scrollView_->setMaximumZoomScale(geometry.maximumZoomScale);
    if (!PCViewUtilities::isPad())
        window.origin.y = (view()->bounds().height() - kFootHeight) / 2 - window.height() / 2;
    scrollView_->setFrame(window);
    activityView_->setCenter(ui::Point{window.midX(), window.midY()});
    overlayImageView_->setFrame(window);
    overlayImageView_->setImage(gfx::Image::named(std::string("Postcard.framework/Resources/bg_crop_bounds_") +
                                                  (geometry.landscape ? "horizontal" : "vertical") +
                                                  (PCViewUtilities::isPad() ? "_ipad" : "") + ".png"));
    _displayCropBorders();

    if (imageView_)
        imageView_->removeFromSuperview();
    const gfx::Size shown = geometry.imageViewSize(size);
    imageView_ = std::make_shared<ui::ImageView>(ui::Rect(ui::Point{0, 0}, shown).integral());

    const gfx::Size copySize = geometry.displayCopySize(size);
    auto weak = weakSelf<PCCropViewController>();
    std::weak_ptr<ui::ImageView> forView = imageView_;
    fnd::DispatchQueue::global()->async([weak, forView, photo, copySize] {
        gfx::ImageRef copy = copySize == photo->size() ? photo : PCImageUtilities::resizeImage(photo, copySize);
        fnd::DispatchQueue::main()->async([weak, forView, copy] {
            auto self = weak.lock();
            auto imageView = forView.lock();
            // A later appearance made a new image view: this copy is not its.
            if (!self || !imageView || imageView != self->imageView_)
                return;
            imageView->setImage(copy);
            ui::ScrollView& cropWindow = *self->scrollView_;
            cropWindow.addSubview(imageView);
            const ui::Size content = imageView->frame().size;
            cropWindow.setContentSize(content);
            const ui::Size visible = cropWindow.bounds().size;
            cropWindow.setContentOffset(
                ui::Point{std::max<ui::Float>(0, std::round((content.width - visible.width) / 2)),
                          std::max<ui::Float>(0, std::round((content.height - visible.height) / 2))});
            self->activityView_->stopAnimating();
        });
    });

    if (scrollView_->maximumZoomScale() == 1)
        showNotice();
}

// The photo cannot be enlarged: say so for a moment.
void PCCropViewController::showNotice()
{
    auto weak = weakSelf<PCCropViewController>();
    growlView_->setAlpha(0);
    ui::View::animate(
        kNoticeFadeDuration,
        [weak] {
            if (auto self = weak.lock())
                self->growlView_->setAlpha(1);
        },
        [weak](bool) {
            ui::View::animate(kNoticeFadeDuration, kNoticeShownDuration, 0, [weak] {
                if (auto self = weak.lock())
                    self->growlView_->setAlpha(0);
            });
        });
}

void PCCropViewController::_displayCropBorders()
{
    for (auto& border : borders_)
        border->removeFromSuperview();
    borders_.clear();

    const ui::Rect area = view()->bounds();
    const ui::Rect window = scrollView_->frame();
    const ui::Float foot = area.height() - kFootHeight;
    const ui::Float top = std::max<ui::Float>(0, window.minY());
    const ui::Float bottom = std::max<ui::Float>(0, foot - window.maxY());
    const ui::Float sides = foot - top - bottom;
    auto add = [&](ui::Rect frame) {
        auto border = std::make_shared<ui::View>(frame);
        border->setBackgroundColor(ui::Color::black().withAlpha(0.6f));
        view()->addSubview(border);
        borders_.push_back(std::move(border));
    };
    if (top > 0)
        add(ui::Rect(0, 0, area.width(), top));
    if (bottom > 0)
        add(ui::Rect(0, window.maxY(), area.width(), bottom));
    if (window.minX() > 0)
        add(ui::Rect(0, top, window.minX(), sides));
    if (window.maxX() < area.width())
        add(ui::Rect(window.maxX(), top, area.width() - window.maxX(), sides));
}

void PCCropViewController::_performCrop()
{
    const ui::ScrollView& window = *scrollView_;
    if (window.isZooming() || window.isZoomBouncing() || window.isDragging() || window.isTracking() ||
        window.isDecelerating())
        return;
    auto photos = PCPhotoManager::sharedManager();
    const gfx::ImageRef photo = photos ? photos->firstOriginalAsset() : nullptr;
    if (!photo || !imageView_ || photo->size().width <= 0 || photo->size().height <= 0)
        return;
    PCLoadingView::showLoadingViewInView(*view(), "Processing...", true);

    const gfx::Size size = photo->size();
    // The image view's frame includes the zoom.
    const gfx::Rect cut = cropRectInPhoto(size, window.contentOffset(), window.frame().size, imageView_->frame().size);
    const gfx::Size print = size.height <= size.width ? kLandscapePrintSize : kPortraitPrintSize;

    auto weak = weakSelf<PCCropViewController>();
    fnd::DispatchQueue::global()->async([weak, photo, cut, print] {
        gfx::ImageRef cropped = PCImageUtilities::cropImage(photo, cut.origin, cut.size, print);
        fnd::DispatchQueue::main()->async([weak, cropped] {
            auto self = weak.lock();
            if (!self)
                return;
            auto manager = PCPhotoManager::sharedManager();
            if (!cropped || !manager) {
                fnd::log(cropped ? "crop: the photo manager is gone" : "crop: the cropped photo could not be made");
                PCLoadingView::hideLoadingViewForView(*self->view(), false);
                return;
            }
            manager->updateFinalAsset(cropped, 0, [weak] {
                auto me = weak.lock();
                if (!me)
                    return;
                if (auto router = PCRouteManager::sharedManager())
                    router->createNextControllerForCurrentRoute(
                        kRouteAfterCrop, me, [weak](const std::shared_ptr<ui::ViewController>& next) {
                            auto asking = weak.lock();
                            if (asking && next && asking->navigationController())
                                asking->navigationController()->pushViewController(next, true);
                        });
                fnd::RunLoop::main().performAfterDelay(kOverlayAfterCrop, weak, [](PCCropViewController& c) {
                    PCLoadingView::hideLoadingViewForView(*c.view(), false);
                });
            });
        });
    });
}
