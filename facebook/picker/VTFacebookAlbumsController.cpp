#include "facebook/picker/VTFacebookAlbumsController.h"

#include "facebook/picker/VTFacebookPickerInterfaces.h"
#include "facebook/picker/VTGraphReplies.h"
#include "facebook/picker/VTPickerLists.h"
#include "facebook/picker/VTWaitingLock.h"

#include "facebook/core/FCUtility.h"
#include "facebook/requests/FCRequestConnection.h"
#include "facebook/session/VTFacebookSession.h"

#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"

#include "graphics/ImageContext.h"

#include "foundation/Log.h"

namespace {

// The cover's JPEG quality.
constexpr float kCoverJPEGQuality = 0.75f;

}  // namespace

std::shared_ptr<VTFacebookAlbumsController>
VTFacebookAlbumsController::controllerWithUserID(std::string userID, std::string name, SharedCallback callback)
{
    auto screen = controllerWithCallback<VTFacebookAlbumsController>(std::move(callback), std::move(userID));
    screen->setTitle(std::move(name));
    return screen;
}

VTFacebookAlbumsController::VTFacebookAlbumsController(std::string userID)
    : VTFacebookImagePickerBaseController(kClassName), userID_(std::move(userID))
{
    registerVTFacebookPickerInterfaces();
}

void VTFacebookAlbumsController::viewDidAppear(bool /*animated*/)
{
    if (albums_ || loading_)
        return;
    loading_ = true;
    if (ui::NavigationController* navigation = navigationController())
        VTWaitingLock::lockController(*navigation, true);
    const std::string path = FCUtility::stringByURLEncodingString(userID_) + "/albums?limit=0";
    auto start = [&path](FCRequestHandler handler) {
        return FCRequestConnection::startWithGraphPath(path, std::move(handler));
    };
    VTPickerStartRequest(start, weakSelf<VTFacebookAlbumsController>(), &VTFacebookAlbumsController::albumsArrived);
}

void VTFacebookAlbumsController::albumsArrived(const std::optional<FCGraphValue>& result,
                                               const std::optional<fnd::Error>& error)
{
    loading_ = false;
    if (error || !result)
        return albumsFailed();
    albums_ = VTGraphReplyElements(*result);
    if (tableView_) {
        tableView_->reloadData();
        VTPickerRevealList(*tableView_);
    }
    VTWaitingLock::unlockAnimated(true);
}

void VTFacebookAlbumsController::albumsFailed()
{
    loading_ = false;
    VTPickerShowAlert("Error", kLoadFailedMessage);
    VTWaitingLock::unlockAnimated(true);
    if (ui::NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

int VTFacebookAlbumsController::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/)
{
    return albums_ ? int(albums_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell>
VTFacebookAlbumsController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = VTPickerRowCell(tableView);
    const FCGraphObject& album = albums_->at(size_t(indexPath.row));
    cell->textLabel()->setText(album.stringForKey("name").value_or(""));
    loadImageForAlbumID(album.stringForKey("id").value_or(""), indexPath.row, *cell);
    return cell;
}

void VTFacebookAlbumsController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const FCGraphObject& album = albums_->at(size_t(indexPath.row));
    pushPhotoGrid(album.stringForKey("id").value_or(""), album.stringForKey("name").value_or(""));
}

void VTFacebookAlbumsController::loadImageForAlbumID(const std::string& albumID, int index, ui::TableViewCell& cell)
{
    if (albumID.empty() || showStoredThumbnail(albumID, *cell.imageView()))
        return;
    const std::string url =
        VTPickerPictureURL(albumID,
                           "type=album&access_token=" +
                               FCUtility::stringByURLEncodingString(VTFacebookSession::accessToken().value_or("")));
    startDownload(albumID, url, [albumID, index](VTFacebookImagePickerBaseController& self, const fnd::Data* data) {
        static_cast<VTFacebookAlbumsController&>(self).coverArrived(albumID, index, data);
    });
}

void VTFacebookAlbumsController::coverArrived(const std::string& albumID, int index, const fnd::Data* data)
{
    if (!data)
        return;
    auto picture = gfx::Image::decode(*data);
    if (!picture)
        return;
    gfx::ImageRef cover = coverThumbnail(**picture);
    if (!cover)
        return;
    auto jpeg = cover->jpegRepresentation(kCoverJPEGQuality);
    if (jpeg)
        saveTempData(&*jpeg, albumID, tempPath());
    else
        fnd::log("photo picker: album cover not stored: " + jpeg.error().localizedDescription());
    if (!tableView_)
        return;
    if (auto cell = VTPickerVisibleRow(*tableView_, index))
        VTPickerFadeInRowPicture(*cell, cover);
}

gfx::ImageRef VTFacebookAlbumsController::coverThumbnail(const gfx::Image& picture)
{
    const gfx::Float side = kThumbnailSide;
    const gfx::Size size = picture.size();
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    gfx::Rect drawn(0, 0, side, side);
    if (size.width > size.height) {
        drawn.size.width = size.width * side / size.height;
        drawn.origin.x = (side - drawn.size.width) / 2;
    } else if (size.height > size.width) {
        drawn.size.height = size.height * side / size.width;
        drawn.origin.y = (side - drawn.size.height) / 2;
    }
    if (!gfx::beginImageContext(gfx::Size(side, side), false, 1))
        return nullptr;
    picture.drawInRect(drawn);
    gfx::ImageRef thumbnail = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return thumbnail;
}
