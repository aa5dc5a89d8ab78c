#pragma once

#include "FileListWPreview/DocumentsHelpViewController.h"

#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include "foundation/Timer.h"

#include "graphics/Image.h"

#include <memory>
#include <string>
#include <vector>

class DocumentsViewController;

class DocumentsViewControllerDelegate {
public:
    virtual ~DocumentsViewControllerDelegate() = default;
    virtual void startProgressForController(DocumentsViewController& controller) = 0;
    virtual void chooseImage(const gfx::ImageRef& image, DocumentsViewController& controller) = 0;
    virtual void documentsViewControllerDidFinish(DocumentsViewController& controller) = 0;
};

// The earlier Documents browser, kept beside the list that replaced it:
// the pictures of the Documents folder without thumbnails, recounted every
// 4 seconds while on screen. Choosing a picture below 9000 pixels on its
// longer side shows progress, then hands the decoded image over on the next
// turn of the run loop, so the progress is drawn before the work.
class DocumentsViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public DocumentsHelpViewControllerDelegate {
public:
    static constexpr double kRecountInterval = 4.0;
    static constexpr ui::Float kRowHeight = 55;
    static constexpr int kMaxImageSide = 9000;

    struct Entry {
        std::string name;
        int64_t size = 0;
        fnd::Date modified;
    };

    DocumentsViewController();
    ~DocumentsViewController() override;

    void setDelegate(std::weak_ptr<DocumentsViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::vector<Entry>& files() const { return files_; }
    ui::TableView* table() const { return table_.get(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void recount();
    void helpButtonClick();
    void cancelButtonClick();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    ui::Float tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void documentsHelpViewControllerDidFinish(DocumentsHelpViewController& controller) override;

    static std::vector<Entry> listImages(const std::string& folder);

private:
    std::shared_ptr<ui::TableView> table_;
    std::vector<Entry> files_;
    int lastCount_ = -1;
    std::shared_ptr<fnd::Timer> timer_;
    std::shared_ptr<DocumentsHelpViewController> help_;
    std::weak_ptr<DocumentsViewControllerDelegate> delegate_;
};
