#include "facebook/picker/VTFacebookPhotoListController.h"

#include "facebook/picker/VTFacebookPhotosController.h"
#include "facebook/picker/VTGraphReplies.h"
#include "facebook/picker/VTPictures.h"
#include "facebook/picker/VTRotationSnapshots.h"
#include "facebook/picker/VTWaitingLock.h"

#include "facebook/core/FCUtility.h"
#include "facebook/requests/FCRequestConnection.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/AlertView.h"
#include "uikit/NavigationController.h"
#include "uikit/Nib.h"
#include "uikit/Screen.h"

#include "foundation/Bundle.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace {

// The tile's side: a third of the screen's shorter side, less a tenth for the gaps.
ui::Float tileSide()
{
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    return std::min(screen.width(), screen.height()) / 3 * 0.9f;
}

// The interface: the grid over the whole screen, hidden until the photos
// are in, the screen its source and delegate.
std::vector<std::shared_ptr<ui::Responder>> buildPhotoList(ui::Responder* owner)
{
    auto* screen = dynamic_cast<VTFacebookPhotoListController*>(owner);
    auto view = std::make_shared<ui::View>(ui::Screen::mainScreen().applicationFrame());
    view->setBackgroundColor(ui::Color::white());
    auto grid = std::make_shared<VTGridView>(view->bounds());
    grid->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    grid->setAlpha(0);
    view->addSubview(grid);
    if (screen) {
        grid->setDataSource(screen->weakSelf<VTGridViewDataSource>());
        grid->setDelegate(screen->weakSelf<VTGridViewDelegate>());
        screen->setGridView(grid);
        screen->setView(view);
    }
    grid->awakeFromNib();
    return {view};
}

}  // namespace

std::shared_ptr<VTFacebookPhotoListController>
VTFacebookPhotoListController::controllerWithAlbumID(std::string albumID, std::string name, SharedCallback callback)
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        if (!ui::Nib::exists(std::string(kClassName)))
            ui::Nib::registerBuilder(std::string(kClassName), buildPhotoList);
    });
    auto controller = controllerWithCallback<VTFacebookPhotoListController>(std::move(callback), std::move(albumID));
    controller->setTitle(std::move(name));
    return controller;
}

VTFacebookPhotoListController::VTFacebookPhotoListController(std::string albumID)
    : VTFacebookImagePickerBaseController(std::string(kClassName)), albumID_(std::move(albumID)),
      ioqueue_(fnd::DispatchQueue::createSerial("queue"))
{
}

void VTFacebookPhotoListController::viewDidLoad()
{
    VTFacebookImagePickerBaseController::viewDidLoad();
    // No button on the left: the bar's back button to the album list shows.
    navigationItem().setLeftBarButtonItem(nullptr);
}

void VTFacebookPhotoListController::viewWillAppear(bool animated)
{
    VTFacebookImagePickerBaseController::viewWillAppear(animated);
    if (photos_)
        return;
    if (auto* navigation = navigationController())
        VTWaitingLock::lockController(*navigation, true);
    const std::string path = FCUtility::stringByURLEncodingString(albumID_) + "/photos?limit=0";
    FCRequestConnection::startWithGraphPath(
        path,
        [weak = weakSelf<VTFacebookPhotoListController>()](
            FCRequestConnection&, const std::optional<FCGraphValue>& result, const std::optional<fnd::Error>& error) {
            if (auto self = weak.lock())
                self->photosDidLoad(result, error);
        });
}

void VTFacebookPhotoListController::photosDidLoad(const std::optional<FCGraphValue>& result,
                                                  const std::optional<fnd::Error>& error)
{
    VTWaitingLock::unlockAnimated(true);
    if (error || !result) {
        ui::AlertView::create(fnd::localizedString("Error"), fnd::localizedString("Could not load photos"), {},
                              fnd::localizedString("OK"))
            ->show();
        if (auto* navigation = navigationController())
            navigation->popViewControllerAnimated(true);
        return;
    }
    photos_ = VTGraphReplyElements(*result);
    if (gridView_) {
        gridView_->setAlpha(1);
        gridView_->reloadData();
    }
}

// ---- the grid's source

void VTFacebookPhotoListController::gridView(VTGridView& /*gridView*/, int& orientation, int& numberOfCells,
                                             ui::Size& cellSize, ui::ViewRef& /*headerView*/)
{
    orientation = 0;
    numberOfCells = photos_ ? int(std::min<size_t>(photos_->size(), INT_MAX)) : 0;
    cellSize = ui::Size{tileSide(), tileSide()};
}

VTGridViewCellRef VTFacebookPhotoListController::makeCell(ui::Size size)
{
    auto cell = std::make_shared<VTGridViewCell>(ui::Rect(ui::Point{0, 0}, size), kCellIdentifier);
    cell->setBackgroundColor(ui::Color::gray(2.0f / 3));
    auto picture = std::make_shared<ui::ImageView>(cell->bounds());
    picture->setTag(kImageViewTag);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    cell->addSubview(picture);
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setTag(kSpinnerTag);
    spinner->setCenter(ui::Point{cell->bounds().midX(), cell->bounds().midY()});
    spinner->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                                 ui::FlexibleBottomMargin);
    cell->addSubview(spinner);
    return cell;
}

VTGridViewCellRef VTFacebookPhotoListController::gridView(VTGridView& gridView, unsigned index)
{
    VTGridViewCellRef cell = gridView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = makeCell(gridView.cellSize());
    ConfigureCell(*cell, nullptr, false);
    // The grid sets the index once it has the tile; the file's reader needs it now.
    cell->setIndex(index);
    fillCellFromFile(cell, index);
    return cell;
}

void VTFacebookPhotoListController::fillCellFromFile(const VTGridViewCellRef& cell, unsigned index)
{
    if (!photos_ || index >= photos_->size())
        return;
    // Graph objects store what they wrap back into themselves when read, so
    // only this thread reads them: the queue gets the folder and the id alone.
    const std::string photoID = (*photos_)[index].stringForKey("id").value_or("");
    auto weak = weakSelf<VTFacebookPhotoListController>();
    ioqueue_->async([weak, weakCell = std::weak_ptr<VTGridViewCell>(cell), folder = tempPath(), photoID, index] {
        gfx::ImageRef image = VTPictureInFolder(folder, photoID);
        fnd::DispatchQueue::main()->async([weak, weakCell, folder, photoID, index, image]() mutable {
            auto self = weak.lock();
            auto tile = weakCell.lock();
            if (!self || !tile)
                return;
            // A download may have ended and stored the file after the queue
            // looked: it is read here rather than fetched a second time.
            if (!image && !self->activeDownloads().count(photoID))
                image = VTPictureInFolder(folder, photoID);
            if (image) {
                // The tile may have been given to another photo meanwhile.
                if (tile->index() == index)
                    ConfigureCell(*tile, image, true);
                return;
            }
            if (self->activeDownloads().count(photoID) || !self->photos_ || index >= self->photos_->size())
                return;
            self->loadImageForPhoto((*self->photos_)[index], tile->frame().size, index);
        });
    });
}

void VTFacebookPhotoListController::loadImageForPhoto(const FCGraphObject& photo, ui::Size size, unsigned index)
{
    const std::string photoID = photo.stringForKey("id").value_or("");
    const std::optional<std::string> address = ExtractURLClosestToSize(photo, size.width, size.height);
    startDownload(photoID, address.value_or(""),
                  [photoID, index](VTFacebookImagePickerBaseController& base, const fnd::Data* data) {
                      auto& self = static_cast<VTFacebookPhotoListController&>(base);
                      // Bytes that are no picture (an error page) leave the spinner.
                      gfx::ImageRef image = VTDecodedPicture(data);
                      if (!image)
                          return;
                      saveTempData(data, photoID, self.tempPath());
                      if (!self.gridView_)
                          return;
                      for (const auto& cell : self.gridView_->visibleCells())
                          if (cell->index() == index)
                              ConfigureCell(*cell, image, true);
                  });
}

// ---- taps

void VTFacebookPhotoListController::gridView(VTGridView& /*gridView*/, int /*operation*/, ui::Point /*point*/,
                                             int index)
{
    if (index == VTGridView::kNoCellIndex || index < 0 || !photos_ || size_t(index) >= photos_->size())
        return;
    auto browser = VTFacebookPhotosController::controllerWithPhotos(*photos_, tempPath(), index, callback());
    browser->setTitle(title());
    if (auto* navigation = navigationController())
        navigation->pushViewController(browser, true);
}

// ---- rotation

void VTFacebookPhotoListController::willRotateToInterfaceOrientation(ui::InterfaceOrientation /*orientation*/,
                                                                     double /*duration*/)
{
    snapshotBeforeRotation_ = VTCoverWithSnapshot(*view());
}

void VTFacebookPhotoListController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation /*orientation*/,
                                                                              double duration)
{
    snapshotAfterRotation_ = VTCrossFadeToSnapshot(*view(), snapshotBeforeRotation_, duration);
}

void VTFacebookPhotoListController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation /*fromOrientation*/)
{
    VTRemoveSnapshots(snapshotBeforeRotation_, snapshotAfterRotation_);
}

// ---- tiles

void ConfigureCell(VTGridViewCell& cell, const gfx::ImageRef& image, bool animated)
{
    auto* picture = dynamic_cast<ui::ImageView*>(cell.viewWithTag(VTFacebookPhotoListController::kImageViewTag));
    auto* spinner =
        dynamic_cast<ui::ActivityIndicatorView*>(cell.viewWithTag(VTFacebookPhotoListController::kSpinnerTag));
    if (!picture || !spinner)
        return;
    if (!image) {
        picture->setAlpha(0);
        spinner->startAnimating();
        return;
    }
    spinner->stopAnimating();
    picture->setImage(image);
    const double duration = animated && picture->alpha() == 0 ? VTFacebookPhotoListController::kFadeDuration : 0;
    ui::View::animate(duration, [picture] { picture->setAlpha(1); });
}
