#pragma once

#include "facebook/picker/VTFacebookImagePickerBaseController.h"
#include "facebook/picker/VTScrollViewPage.h"

#include "facebook/core/FCGraphObject.h"

#include "uikit/ImageView.h"
#include "uikit/ScrollView.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The picker's last screen: the album's photos side by side, one a page.
// A page shows the grid's thumbnail at once and then a preview fetched in
// the size of the screen; Done fetches the photo at full size and hands it
// to the picker's callback.
class VTFacebookPhotosController : public VTFacebookImagePickerBaseController, public ui::ScrollViewDelegate {
public:
    static constexpr const char* kClassName = "VTFacebookPhotosController";
    using PageSet = std::unordered_set<std::shared_ptr<VTScrollViewPage>>;

    // The browser over `photos` at `startingIndex`; the first pictures come
    // from `previewsPath`, the grid's thumbnails.
    static std::shared_ptr<VTFacebookPhotosController> controllerWithPhotos(std::vector<FCGraphObject> photos,
                                                                            std::string previewsPath, int startingIndex,
                                                                            SharedCallback callback);
    VTFacebookPhotosController(std::vector<FCGraphObject> photos, std::string previewsPath, int startingIndex);

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<ui::ScrollView> scrollView) { scrollView_ = std::move(scrollView); }
    // The photo shown now: the page the scrolling settled on.
    int index() const { return index_; }
    const std::vector<FCGraphObject>& photos() const { return photos_; }
    const std::string& previewsPath() const { return previewsPath_; }
    const PageSet& visiblePages() const { return visiblePages_; }
    const PageSet& recycledPages() const { return recycledPages_; }
    const std::shared_ptr<ui::ImageView>& snapshotBeforeRotation() const { return snapshotBeforeRotation_; }
    const std::shared_ptr<ui::ImageView>& snapshotAfterRotation() const { return snapshotAfterRotation_; }

    // Done on the right and no Cancel: the bar's back button goes to the grid.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The content and offset for the scroll view's frame, and the pages' frames.
    void configureForCurrentOrientation();
    // Keeps pages for the indices in view and no others.
    void tilePages();
    bool isDisplayingPageForIndex(int index) const;
    ui::Rect frameForIndex(int index) const;
    void configurePage(VTScrollViewPage& page, int index);
    void loadLargePreviewForPhoto(const FCGraphObject& photo);
    // Fetches the current photo at full size for the callback, the picker
    // blocked meanwhile.
    void done();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration);
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation fromOrientation);

private:
    // The page the offset shows now becomes the current photo.
    void settleOnPage(const ui::ScrollView& scrollView);
    // The chosen photo to the callback, or, when no picture came, one log
    // line naming the address and why, and the alert.
    void fullSizeDidLoad(const VTDownload& download, const fnd::Data* data, const std::optional<fnd::Error>& error);

    std::shared_ptr<ui::ScrollView> scrollView_;
    int index_ = 0;
    std::vector<FCGraphObject> photos_;
    std::string previewsPath_;
    PageSet visiblePages_;
    PageSet recycledPages_;
    std::shared_ptr<ui::ImageView> snapshotBeforeRotation_;
    std::shared_ptr<ui::ImageView> snapshotAfterRotation_;
    // The full-size fetch under way, if any.
    std::shared_ptr<VTDownload> fullSizeDownload_;
};
