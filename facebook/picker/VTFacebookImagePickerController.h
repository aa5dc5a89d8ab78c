#pragma once

#include "facebook/picker/VTFacebookImagePickerBaseController.h"

#include "facebook/core/FCGraphObject.h"
#include "facebook/session/FCSession.h"
#include "facebook/session/VTFacebookSession.h"

#include "uikit/NavigationController.h"
#include "uikit/SearchBar.h"
#include "uikit/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The photo picker, which takes one photo from the user's or a friend's
// Facebook albums, and its first screen: the user ("Me") and their friends,
// searchable by name, each with a profile picture. On its first appearance
// it signs in for reading photos and loads the list behind the waiting
// overlay; choosing a person opens their albums.
class VTFacebookImagePickerController : public VTFacebookImagePickerBaseController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::SearchBarDelegate {
public:
    static constexpr const char* kClassName = "VTFacebookImagePickerController";
    static constexpr const char* kTitle = "Friend List";
    static constexpr const char* kMeLabel = "Me";
    static constexpr const char* kLogOutTitle = "Log Out";
    static constexpr const char* kLoadFailedMessage = "Could not load friend list";
    // What the picker asks to read, in this order.
    static const FCSession::Permissions& readPermissions();

    // The picker: a navigation controller holding the friend list, for the
    // caller to present modally. The callback gets the chosen photo, or null
    // when the user gave up or the list could not be had, once, on the main
    // thread; the caller dismisses the picker there.
    static std::shared_ptr<ui::NavigationController> controllerWithCallback(Callback callback);
    VTFacebookImagePickerController();

    // Outlets of the interface file.
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<ui::TableView> tableView) { tableView_ = std::move(tableView); }
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    void setSearchBar(std::shared_ptr<ui::SearchBar> searchBar) { searchBar_ = std::move(searchBar); }

    // The user first, then the friends in the service's order; none until
    // loaded.
    const std::optional<std::vector<FCGraphObject>>& friends() const { return friends_; }
    // What the table shows: all of friends, or those whose name holds the
    // search text in any case ("noor" finds "Noor", "élise" finds "ÉLISE"):
    // a person types a name as it comes, not as the service spells it.
    const std::vector<FCGraphObject>& searchResult() const { return searchResult_; }

    // Cancel on the right; Log Out on the left where the device has no
    // system Facebook account.
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void loadFriendList();
    // The profile picture in the row: from this class's folder, else the
    // placeholder while it is fetched.
    void loadImageForFriendID(const std::string& friendID, int index, ui::TableViewCell& cell);
    // Signs out (VTFacebookSession::logOut: the token forgotten, as the
    // share form's Log Out does) and ends the picker.
    void logOut();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void searchBarTextDidBeginEditing(ui::SearchBar& searchBar) override;
    void searchBarTextDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;
    // Clears the text, hides the keyboard and the button, and shows the
    // whole list again.
    void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override;

private:
    // The friend list when signed in; else the picker ends with nothing, with
    // the sign-in error alert unless the user stopped the sign-in.
    void signedIn(VTFacebookSignIn signIn);
    void meArrived(const std::optional<FCGraphValue>& result, const std::optional<fnd::Error>& error);
    void friendsArrived(const std::optional<FCGraphValue>& result, const std::optional<fnd::Error>& error);
    // The overlay away, the alert, and the picker ends with nothing.
    void friendListFailed();
    void pictureArrived(const std::string& friendID, int index, const fnd::Data* data);
    void showSearchResult(const std::string& searchText);

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::optional<std::vector<FCGraphObject>> friends_;
    std::vector<FCGraphObject> searchResult_;
    bool started_ = false;
};
