#pragma once

#include "facebook/picker/VTFacebookImagePickerBaseController.h"
#include "facebook/picker/VTGridView.h"

#include "facebook/core/FCGraphObject.h"

#include "uikit/ImageView.h"

#include "foundation/DispatchQueue.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The picker's third screen: one album's photos as square thumbnails in a
// recycling grid. A thumbnail comes from this class's folder when an earlier
// visit fetched it (read off the main thread), else from the service in the
// size closest to the tile. A tap opens the browser at that photo.
class VTFacebookPhotoListController : public VTFacebookImagePickerBaseController,
                                      public VTGridViewDataSource,
                                      public VTGridViewDelegate {
public:
    static constexpr const char* kClassName = "VTFacebookPhotoListController";
    static constexpr const char* kCellIdentifier = "CellIdentifier";
    // The tile's subviews, found by tag.
    static constexpr int kSpinnerTag = 1;
    static constexpr int kImageViewTag = 2;
    // Seconds of a thumbnail's fade in.
    static constexpr double kFadeDuration = 0.3;

    // The grid of the album `albumID`, titled with the album's name.
    static std::shared_ptr<VTFacebookPhotoListController> controllerWithAlbumID(std::string albumID, std::string name,
                                                                                SharedCallback callback);
    explicit VTFacebookPhotoListController(std::string albumID);

    const std::shared_ptr<VTGridView>& gridView() const { return gridView_; }
    void setGridView(std::shared_ptr<VTGridView> gridView) { gridView_ = std::move(gridView); }
    const std::string& albumID() const { return albumID_; }
    // The album's photos in the service's order; none until loaded.
    const std::optional<std::vector<FCGraphObject>>& photos() const { return photos_; }
    // The serial queue that reads thumbnail files.
    const std::shared_ptr<fnd::DispatchQueue>& ioqueue() const { return ioqueue_; }
    const std::shared_ptr<ui::ImageView>& snapshotBeforeRotation() const { return snapshotBeforeRotation_; }
    const std::shared_ptr<ui::ImageView>& snapshotAfterRotation() const { return snapshotAfterRotation_; }

    void viewDidLoad() override;
    // Loads the album's photos on the first appearance, behind the overlay.
    void viewWillAppear(bool animated) override;

    void gridView(VTGridView& gridView, int& orientation, int& numberOfCells, ui::Size& cellSize,
                  ui::ViewRef& headerView) override;
    VTGridViewCellRef gridView(VTGridView& gridView, unsigned index) override;
    void gridView(VTGridView& gridView, int operation, ui::Point point, int index) override;

    // Fetches the thumbnail of `photo`, the tile of `index`, in the size
    // closest to `size`, and shows it in that tile if it is still in view.
    void loadImageForPhoto(const FCGraphObject& photo, ui::Size size, unsigned index);

    // The cross-fade from the old layout's picture to the new one's.
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration);
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation fromOrientation);

private:
    // A new tile: light grey, the aspect-fill picture and the spinner.
    static VTGridViewCellRef makeCell(ui::Size size);
    // Shows the file of `index`'s photo in `cell` once the queue has read it,
    // or fetches it.
    void fillCellFromFile(const VTGridViewCellRef& cell, unsigned index);
    void photosDidLoad(const std::optional<FCGraphValue>& result, const std::optional<fnd::Error>& error);

    std::string albumID_;
    std::shared_ptr<VTGridView> gridView_;
    std::optional<std::vector<FCGraphObject>> photos_;
    std::shared_ptr<fnd::DispatchQueue> ioqueue_;
    std::shared_ptr<ui::ImageView> snapshotBeforeRotation_;
    std::shared_ptr<ui::ImageView> snapshotAfterRotation_;
};

// Shows `image` in a grid tile, fading it in over 0.3 s when `animated` and
// the picture was hidden; without an image, the tile's spinner.
void ConfigureCell(VTGridViewCell& cell, const gfx::ImageRef& image, bool animated);
