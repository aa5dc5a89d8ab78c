#include "facebook/picker/VTFacebookImagePickerController.h"

#include "facebook/picker/VTFacebookAlbumsController.h"
#include "facebook/picker/VTFacebookPickerInterfaces.h"
#include "facebook/picker/VTGraphReplies.h"
#include "facebook/picker/VTPickerLists.h"
#include "facebook/picker/VTWaitingLock.h"

#include "facebook/requests/FCRequestConnection.h"
#include "facebook/session/VTFacebookSession.h"

#include "services/ClassLookup.h"

#include "uikit/BarButtonItem.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationBar.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"

const FCSession::Permissions& VTFacebookImagePickerController::readPermissions()
{
    static const FCSession::Permissions permissions{"user_photos", "read_friendlists", "friends_photos"};
    return permissions;
}

std::shared_ptr<ui::NavigationController> VTFacebookImagePickerController::controllerWithCallback(Callback callback)
{
    auto root = VTFacebookImagePickerBaseController::controllerWithCallback<VTFacebookImagePickerController>(
        std::make_shared<VTFacebookPickerCallback>(std::move(callback)));
    root->setTitle(fnd::localizedString(kTitle));
    return std::make_shared<ui::NavigationController>(root);
}

VTFacebookImagePickerController::VTFacebookImagePickerController() : VTFacebookImagePickerBaseController(kClassName)
{
    registerVTFacebookPickerInterfaces();
}

void VTFacebookImagePickerController::viewDidLoad()
{
    VTFacebookImagePickerBaseController::viewDidLoad();
    // With a system account the device signs in and out for the user.
    if (!svc::classExists("SLComposeViewController"))
        navigationItem().setLeftBarButtonItem(ui::BarButtonItem::make(this, &VTFacebookImagePickerController::logOut,
                                                                      fnd::localizedString(kLogOutTitle),
                                                                      ui::BarButtonItemStyle::Bordered));
}

void VTFacebookImagePickerController::viewDidAppear(bool /*animated*/)
{
    if (friends_ || started_)
        return;
    started_ = true;
    auto weak = weakSelf<VTFacebookImagePickerController>();
    VTFacebookSession::openWithReadPermissions(readPermissions(), [weak](VTFacebookSignIn signIn) {
        if (auto self = weak.lock())
            self->signedIn(signIn);
    });
}

void VTFacebookImagePickerController::signedIn(VTFacebookSignIn signIn)
{
    if (signIn)
        return loadFriendList();
    // The user's own stop ends the picker quietly.
    if (!signIn.stoppedByUser)
        VTFacebookSession::showLoginErrorAlert();
    if (callback())
        callback()->call(nullptr);
}

void VTFacebookImagePickerController::loadFriendList()
{
    if (ui::NavigationController* navigation = navigationController())
        VTWaitingLock::lockController(*navigation, true);
    VTPickerStartRequest(FCRequestConnection::startForMeWithCompletionHandler,
                         weakSelf<VTFacebookImagePickerController>(), &VTFacebookImagePickerController::meArrived);
}

void VTFacebookImagePickerController::meArrived(const std::optional<FCGraphValue>& result,
                                                const std::optional<fnd::Error>& error)
{
    const FCGraphObject* me = result ? result->graphObject() : nullptr;
    if (error || !me)
        return friendListFailed();
    friends_ = std::vector<FCGraphObject>{*me};
    VTPickerStartRequest(FCRequestConnection::startForMyFriendsWithCompletionHandler,
                         weakSelf<VTFacebookImagePickerController>(), &VTFacebookImagePickerController::friendsArrived);
}

void VTFacebookImagePickerController::friendsArrived(const std::optional<FCGraphValue>& result,
                                                     const std::optional<fnd::Error>& error)
{
    if (error || !result)
        return friendListFailed();
    for (FCGraphObject& person : VTGraphReplyElements(*result))
        friends_->push_back(std::move(person));
    searchResult_ = *friends_;
    if (tableView_) {
        tableView_->reloadData();
        VTPickerRevealList(*tableView_);
    }
    VTWaitingLock::unlockAnimated(true);
}

void VTFacebookImagePickerController::friendListFailed()
{
    VTWaitingLock::unlockAnimated(false);
    VTPickerShowAlert("Error", kLoadFailedMessage);
    if (callback())
        callback()->call(nullptr);
}

void VTFacebookImagePickerController::logOut()
{
    VTFacebookSession::logOut();
    if (callback())
        callback()->call(nullptr);
}

int VTFacebookImagePickerController::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/)
{
    return int(searchResult_.size());
}

std::shared_ptr<ui::TableViewCell>
VTFacebookImagePickerController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath)
{
    auto cell = VTPickerRowCell(tableView);
    const FCGraphObject& person = searchResult_.at(size_t(indexPath.row));
    const bool isMe = friends_ && !friends_->empty() && person.isSameObject(friends_->front());
    cell->textLabel()->setText(isMe ? fnd::localizedString(kMeLabel) : person.stringForKey("name").value_or(""));
    loadImageForFriendID(person.stringForKey("id").value_or(""), indexPath.row, *cell);
    return cell;
}

void VTFacebookImagePickerController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const FCGraphObject& person = searchResult_.at(size_t(indexPath.row));
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(
            VTFacebookAlbumsController::controllerWithUserID(person.stringForKey("id").value_or(""),
                                                             person.stringForKey("name").value_or(""), callback()),
            true);
}

void VTFacebookImagePickerController::loadImageForFriendID(const std::string& friendID, int index,
                                                           ui::TableViewCell& cell)
{
    if (friendID.empty() || showStoredThumbnail(friendID, *cell.imageView()))
        return;
    startDownload(friendID, VTPickerPictureURL(friendID, "type=square"),
                  [friendID, index](VTFacebookImagePickerBaseController& self, const fnd::Data* data) {
                      static_cast<VTFacebookImagePickerController&>(self).pictureArrived(friendID, index, data);
                  });
}

void VTFacebookImagePickerController::pictureArrived(const std::string& friendID, int index, const fnd::Data* data)
{
    if (!data)
        return;
    saveTempData(data, friendID, tempPath());
    if (!tableView_)
        return;
    // The row may show someone else by now, when the search changed.
    const bool samePerson = size_t(index) < searchResult_.size() &&
        searchResult_[size_t(index)].stringForKey("id").value_or("") == friendID;
    auto cell = samePerson ? VTPickerVisibleRow(*tableView_, index) : nullptr;
    if (!cell)
        return;
    // Bytes that do not decode clear the picture; the next display of the
    // row fails on the stored file too and fetches again.
    auto picture = gfx::Image::decode(*data);
    VTPickerFadeInRowPicture(*cell, picture ? *picture : nullptr);
}

void VTFacebookImagePickerController::searchBarTextDidBeginEditing(ui::SearchBar& searchBar)
{
    searchBar.setShowsCancelButton(true, true);
}

void VTFacebookImagePickerController::searchBarTextDidChange(ui::SearchBar& /*searchBar*/,
                                                             const std::string& searchText)
{
    showSearchResult(searchText);
}

void VTFacebookImagePickerController::searchBarCancelButtonClicked(ui::SearchBar& searchBar)
{
    searchBar.setText({});
    searchBar.resignFirstResponder();
    searchBar.setShowsCancelButton(false, true);
    showSearchResult({});
}

void VTFacebookImagePickerController::showSearchResult(const std::string& searchText)
{
    const std::vector<FCGraphObject> everyone = friends_.value_or(std::vector<FCGraphObject>{});
    if (searchText.empty()) {
        searchResult_ = everyone;
    } else {
        searchResult_.clear();
        for (const FCGraphObject& person : everyone)
            if (fnd::containsString(person.stringForKey("name").value_or(""), searchText, fnd::kCaseInsensitiveSearch))
                searchResult_.push_back(person);
    }
    if (tableView_)
        tableView_->reloadData();
}
