#pragma once

#include "facebook/picker/VTFacebookImagePickerBaseController.h"

#include "facebook/core/FCGraphObject.h"

#include "uikit/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The picker's second screen: one person's albums, each with a small cover,
// loaded once on its first appearance behind the waiting overlay. Choosing
// an album opens its photo grid; a failed load says so and goes back to the
// friend list, leaving the picker open.
class VTFacebookAlbumsController : public VTFacebookImagePickerBaseController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "VTFacebookAlbumsController";
    static constexpr const char* kLoadFailedMessage = "Could not load albums.";

    // The albums of `userID`, titled with the person's name.
    static std::shared_ptr<VTFacebookAlbumsController> controllerWithUserID(std::string userID, std::string name,
                                                                            SharedCallback callback);
    explicit VTFacebookAlbumsController(std::string userID);

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<ui::TableView> tableView) { tableView_ = std::move(tableView); }
    const std::string& userID() const { return userID_; }
    // The albums in the service's order; none until loaded.
    const std::optional<std::vector<FCGraphObject>>& albums() const { return albums_; }

    void viewDidAppear(bool animated) override;
    // The album's cover in the row: from this class's folder, else the
    // placeholder while it is fetched, reduced to 44 x 44 and stored.
    void loadImageForAlbumID(const std::string& albumID, int index, ui::TableViewCell& cell);

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // A picture drawn as an aspect-fill crop of its centre into a 44 x 44
    // image at scale 1; null when none can be drawn.
    static gfx::ImageRef coverThumbnail(const gfx::Image& picture);

private:
    void albumsArrived(const std::optional<FCGraphValue>& result, const std::optional<fnd::Error>& error);
    // The alert, the overlay away, back to the friend list; no callback.
    void albumsFailed();
    void coverArrived(const std::string& albumID, int index, const fnd::Data* data);
    // Pushes the album's photo grid (VTFacebookAlbumsControllerGrid.cpp).
    void pushPhotoGrid(const std::string& albumID, const std::string& name);

    std::shared_ptr<ui::TableView> tableView_;
    std::string userID_;
    std::optional<std::vector<FCGraphObject>> albums_;
    bool loading_ = false;
};
