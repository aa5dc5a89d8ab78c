#include "facebook/picker/VTFacebookPhotosController.h"

#include "facebook/picker/VTPictures.h"
#include "facebook/picker/VTRotationSnapshots.h"
#include "facebook/picker/VTWaitingLock.h"

#include "uikit/AlertView.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationController.h"
#include "uikit/Nib.h"

#include "network/RequestFailure.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"

#include <climits>
#include <cmath>
#include <mutex>

namespace {

// The address ExtractURLClosestToSize answers with the largest entry for.
constexpr float kLargestSize = 2147483648.0f;

// Why the full-size download brought no picture, for its log line.
std::string fullSizeFailure(const VTDownload& download, const std::optional<fnd::Error>& error)
{
    if (error)
        return net::requestFailureCause(*error);
    if (download.statusCode() >= 400)
        return net::requestFailureCause(download.statusCode());
    return "the reply is not a picture";
}

// The interface: a paging scroll view over the whole screen, the screen its delegate.
std::vector<std::shared_ptr<ui::Responder>> buildBrowser(ui::Responder* owner)
{
    auto* browser = dynamic_cast<VTFacebookPhotosController*>(owner);
    auto view = std::make_shared<ui::View>(ui::Screen::mainScreen().applicationFrame());
    view->setBackgroundColor(ui::Color::black());
    auto scrollView = std::make_shared<ui::ScrollView>(view->bounds());
    scrollView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scrollView->setPagingEnabled(true);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    view->addSubview(scrollView);
    if (browser) {
        scrollView->setDelegate(browser->weakSelf<ui::ScrollViewDelegate>());
        browser->setScrollView(scrollView);
        browser->setView(view);
    }
    return {view};
}

}  // namespace

std::shared_ptr<VTFacebookPhotosController>
VTFacebookPhotosController::controllerWithPhotos(std::vector<FCGraphObject> photos, std::string previewsPath,
                                                 int startingIndex, SharedCallback callback)
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        if (!ui::Nib::exists(std::string(kClassName)))
            ui::Nib::registerBuilder(std::string(kClassName), buildBrowser);
    });
    return controllerWithCallback<VTFacebookPhotosController>(std::move(callback), std::move(photos),
                                                              std::move(previewsPath), startingIndex);
}

VTFacebookPhotosController::VTFacebookPhotosController(std::vector<FCGraphObject> photos, std::string previewsPath,
                                                       int startingIndex)
    : VTFacebookImagePickerBaseController(std::string(kClassName)), index_(startingIndex), photos_(std::move(photos)),
      previewsPath_(std::move(previewsPath))
{
}

void VTFacebookPhotosController::viewDidLoad()
{
    // Not the picker's common set-up: this screen ends the picker with Done, never with Cancel.
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::make(this, &VTFacebookPhotosController::done, ui::BarButtonSystemItem::Done));
    navigationItem().setLeftBarButtonItem(nullptr);
}

void VTFacebookPhotosController::viewWillAppear(bool animated)
{
    VTFacebookImagePickerBaseController::viewWillAppear(animated);
    configureForCurrentOrientation();
    tilePages();
}

// ---- pages

void VTFacebookPhotosController::configureForCurrentOrientation()
{
    if (!scrollView_)
        return;
    const ui::Size size = scrollView_->frame().size;
    scrollView_->setContentSize(ui::Size{size.width * ui::Float(photos_.size()), size.height});
    scrollView_->setContentOffset(ui::Point{size.width * ui::Float(index_), 0});
    for (const auto& page : visiblePages_)
        page->setFrame(frameForIndex(page->index()));
}

ui::Rect VTFacebookPhotosController::frameForIndex(int index) const
{
    ui::Rect frame = scrollView_ ? scrollView_->bounds() : ui::Rect();
    frame.origin.x = frame.width() * ui::Float(index);
    return frame;
}

bool VTFacebookPhotosController::isDisplayingPageForIndex(int index) const
{
    for (const auto& page : visiblePages_)
        if (page->index() == index)
            return true;
    return false;
}

void VTFacebookPhotosController::tilePages()
{
    if (!scrollView_ || photos_.empty())
        return;
    const ui::Rect bounds = scrollView_->bounds();
    if (!(bounds.width() > 0))
        return;
    // Clamped before the conversion: a bounce past either end builds nothing outside the album.
    const double lastPhoto = double(photos_.size() - 1);
    const int first = int(std::clamp(std::floor(double(bounds.minX()) / bounds.width()), 0.0, lastPhoto));
    const int last = int(std::clamp(std::floor(double(bounds.maxX() - 1) / bounds.width()), -1.0, lastPhoto));

    for (const auto& page : PageSet(visiblePages_)) {
        if (page->index() < first || page->index() > last) {
            recycledPages_.insert(page);
            visiblePages_.erase(page);
            page->removeFromSuperview();
        }
    }
    for (int index = first; index <= last; ++index) {
        if (isDisplayingPageForIndex(index))
            continue;
        std::shared_ptr<VTScrollViewPage> page;
        if (!recycledPages_.empty()) {
            page = *recycledPages_.begin();
            recycledPages_.erase(recycledPages_.begin());
        } else {
            page = VTScrollViewPage::initWithFrame(scrollView_->frame());
        }
        configurePage(*page, index);
        scrollView_->addSubview(page);
        visiblePages_.insert(page);
    }
}

void VTFacebookPhotosController::configurePage(VTScrollViewPage& page, int index)
{
    page.setFrame(frameForIndex(index));
    page.setIndex(index);
    if (index < 0 || size_t(index) >= photos_.size())
        return;
    const FCGraphObject& photo = photos_[size_t(index)];
    const std::string photoID = photo.stringForKey("id").value_or("");
    gfx::ImageRef image = VTPictureInFolder(tempPath(), photoID);
    if (!image) {
        image = VTPictureInFolder(previewsPath_, photoID);
        loadLargePreviewForPhoto(photo);
    }
    page.setImage(image, false);
}

void VTFacebookPhotosController::loadLargePreviewForPhoto(const FCGraphObject& photo)
{
    const std::string photoID = photo.stringForKey("id").value_or("");
    const ui::Size size = view()->frame().size;
    startDownload(photoID, ExtractURLClosestToSize(photo, size.width, size.height).value_or(""),
                  [photo, photoID](VTFacebookImagePickerBaseController& base, const fnd::Data* data) {
                      auto& self = static_cast<VTFacebookPhotosController&>(base);
                      // Bytes that are no picture (an error page) leave the page as it is.
                      gfx::ImageRef image = VTDecodedPicture(data);
                      if (!image)
                          return;
                      saveTempData(data, photoID, self.tempPath());
                      for (size_t i = 0; i < self.photos_.size(); ++i) {
                          if (!self.photos_[i].isSameObject(photo))
                              continue;
                          for (const auto& page : self.visiblePages_)
                              if (page->index() == int(i))
                                  page->setImage(image, true);
                      }
                  });
}

// ---- the current page

void VTFacebookPhotosController::scrollViewDidScroll(ui::ScrollView& /*scrollView*/) { tilePages(); }

void VTFacebookPhotosController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate)
{
    // A drag released without speed right on a page stops there without
    // decelerating: that page is the current one too.
    if (!willDecelerate)
        settleOnPage(scrollView);
}

void VTFacebookPhotosController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) { settleOnPage(scrollView); }

void VTFacebookPhotosController::settleOnPage(const ui::ScrollView& scrollView)
{
    const ui::Float width = scrollView.frame().width();
    if (!(width > 0) || photos_.empty())
        return;
    const double page = std::floor(double(scrollView.contentOffset().x) / width);
    index_ = int(std::clamp(page, 0.0, double(photos_.size() - 1)));
}

// ---- Done

void VTFacebookPhotosController::done()
{
    if (!callback() || !callback()->isSet() || fullSizeDownload_ || index_ < 0 || size_t(index_) >= photos_.size())
        return;
    const std::optional<std::string> address =
        ExtractURLClosestToSize(photos_[size_t(index_)], kLargestSize, kLargestSize);
    if (auto* navigation = navigationController())
        VTWaitingLock::lockController(*navigation, true);
    fullSizeDownload_ = VTDownload::downloadWithURL(
        address.value_or(""),
        [weak = weakSelf<VTFacebookPhotosController>()](VTDownload& download, const fnd::Data* data,
                                                        const std::optional<fnd::Error>& error, bool /*cancelled*/) {
            // The overlay goes even when the picker went first.
            VTWaitingLock::unlockAnimated(false);
            if (auto self = weak.lock())
                self->fullSizeDidLoad(download, data, error);
        });
    fullSizeDownload_->start();
}

void VTFacebookPhotosController::fullSizeDidLoad(const VTDownload& download, const fnd::Data* data,
                                                 const std::optional<fnd::Error>& error)
{
    fullSizeDownload_.reset();
    gfx::ImageRef image = error ? nullptr : VTDecodedPicture(data);
    if (!image) {
        const std::string cause = "the full-size photo: " + fullSizeFailure(download, error);
        if (download.url() && !download.url()->host().empty())
            net::logRequestFailure("Facebook", *download.url(), cause);
        else
            fnd::log("Facebook: " + cause);
        ui::AlertView::create(fnd::localizedString("Error"), fnd::localizedString("Could not load fullsize photo"), {},
                              fnd::localizedString("OK"))
            ->show();
        return;
    }
    if (callback())
        callback()->call(image);
}

// ---- rotation

void VTFacebookPhotosController::willRotateToInterfaceOrientation(ui::InterfaceOrientation /*orientation*/,
                                                                  double /*duration*/)
{
    snapshotBeforeRotation_ = VTCoverWithSnapshot(*view());
}

void VTFacebookPhotosController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation /*orientation*/,
                                                                           double duration)
{
    // The pages jump to their new frames; only the pictures cross-fade.
    const bool animationsWereEnabled = ui::View::areAnimationsEnabled();
    ui::View::setAnimationsEnabled(false);
    configureForCurrentOrientation();
    ui::View::setAnimationsEnabled(animationsWereEnabled);
    snapshotAfterRotation_ = VTCrossFadeToSnapshot(*view(), snapshotBeforeRotation_, duration);
}

void VTFacebookPhotosController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation /*fromOrientation*/)
{
    VTRemoveSnapshots(snapshotBeforeRotation_, snapshotAfterRotation_);
}
