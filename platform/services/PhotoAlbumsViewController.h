#pragma once

#include "services/PhotoLibrary.h"

#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace svc {

// The picker's first library screen: the albums with their picture counts.
// The folder is scanned off the main thread each time the list appears;
// choosing an album shows its grid.
class PhotoAlbumsViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    explicit PhotoAlbumsViewController(std::string libraryRoot);

    const std::vector<PhotoAlbum>& albums() const { return albums_; }
    ui::TableView* tableView() const { return table_.get(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void cancel();

    std::string libraryRoot_;
    std::vector<PhotoAlbum> albums_;
    std::shared_ptr<ui::TableView> table_;
};

}  // namespace svc
