#pragma once

#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

// The user's Tumblr blogs, one row each (the address, without the service's
// own domain, over the title), the chosen one checked. A tap reports the
// row; the bar's button ("Done" when pushed over the authorisation screen,
// "Cancel" otherwise) reports nothing chosen. Built in code.
class TumblrBlogSelectViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    using SelectBlock = std::function<void(size_t index)>;

    // `blogsInfo`: dictionaries with the blog's "url" and "title".
    TumblrBlogSelectViewController(fnd::Value::Array blogsInfo, size_t selectedBlogIndex, SelectBlock selectBlock,
                                   std::function<void()> cancelBlock);

    const fnd::Value::Array& blogsInfo() const { return blogsInfo_; }
    size_t selectedBlogIndex() const { return selectedBlogIndex_; }
    bool showDoneButton() const { return showDoneButton_; }
    void setShowDoneButton(bool show) { showDoneButton_ = show; }
    ui::TableView* tableView() const { return tableView_.get(); }

    void loadView() override;
    void viewDidLoad() override;
    void onCancelButtonTouch();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The address as a row shows it: without the blog domain's suffix.
    static std::string displayedAddress(const std::string& url);

private:
    fnd::Value::Array blogsInfo_;
    size_t selectedBlogIndex_;
    bool showDoneButton_ = false;
    SelectBlock selectBlock_;
    std::function<void()> cancelBlock_;
    std::shared_ptr<ui::TableView> tableView_;
};
