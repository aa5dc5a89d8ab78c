#include "ShareManager/tumblr/TumblrBlogSelectViewController.h"

#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "uikit/BarButtonItem.h"
#include "uikit/Label.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/TableViewCell.h"

#include "foundation/Bundle.h"
#include "foundation/Settings.h"

namespace {

std::string blogText(const fnd::Value& blog, std::string_view key)
{
    const fnd::Value& text = blog.isDictionary() ? blog[std::string(key)] : fnd::Value();
    return text.isString() ? text.string() : std::string();
}

}  // namespace

TumblrBlogSelectViewController::TumblrBlogSelectViewController(fnd::Value::Array blogsInfo, size_t selectedBlogIndex,
                                                               SelectBlock selectBlock,
                                                               std::function<void()> cancelBlock)
    : blogsInfo_(std::move(blogsInfo)), selectedBlogIndex_(selectedBlogIndex), selectBlock_(std::move(selectBlock)),
      cancelBlock_(std::move(cancelBlock))
{
}

std::string TumblrBlogSelectViewController::displayedAddress(const std::string& url)
{
    const std::string domain = fnd::Settings::shared().string(kTumblrBlogDomainSetting);
    if (domain.empty())
        return url;
    const std::string suffix = "." + domain;
    std::string shown = url;
    for (size_t at = shown.find(suffix); at != std::string::npos; at = shown.find(suffix, at))
        shown.erase(at, suffix.size());
    return shown;
}

void TumblrBlogSelectViewController::loadView()
{
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 540, 620), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    setView(tableView_);
}

void TumblrBlogSelectViewController::viewDidLoad()
{
    tableView_->setDataSource(weakSelf<ui::TableViewDataSource>());
    tableView_->setDelegate(weakSelf<ui::TableViewDelegate>());
    navigationItem().setHidesBackButton(true);
    setTitle(fnd::localizedString("Post to"));
    navigationItem().setRightBarButtonItem(
        showDoneButton_ ? ui::BarButtonItem::make(this, &TumblrBlogSelectViewController::onCancelButtonTouch,
                                                  fnd::localizedString("Done"), ui::BarButtonItemStyle::Done)
                        : ui::BarButtonItem::make(this, &TumblrBlogSelectViewController::onCancelButtonTouch,
                                                  fnd::localizedString("Cancel"), ui::BarButtonItemStyle::Plain));
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
}

void TumblrBlogSelectViewController::onCancelButtonTouch()
{
    if (cancelBlock_)
        cancelBlock_();
}

int TumblrBlogSelectViewController::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/)
{
    return int(blogsInfo_.size());
}

std::shared_ptr<ui::TableViewCell>
TumblrBlogSelectViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    std::shared_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    const fnd::Value& blog = blogsInfo_[size_t(indexPath.row)];
    cell->textLabel()->setText(displayedAddress(blogText(blog, kTumblrUrlKey)));
    cell->detailTextLabel()->setText(blogText(blog, kTumblrBlogTitleKey));
    // Set on every row: a reused cell may come with the mark.
    cell->setAccessoryType(size_t(indexPath.row) == selectedBlogIndex_ ? ui::TableViewCellAccessoryType::Checkmark
                                                                       : ui::TableViewCellAccessoryType::None);
    return cell;
}

void TumblrBlogSelectViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const size_t tapped = size_t(indexPath.row);
    if (tapped != selectedBlogIndex_) {
        const size_t previous = std::exchange(selectedBlogIndex_, tapped);
        if (auto cell = tableView.cellForRowAtIndexPath(ui::IndexPath::forRow(int(previous), 0)))
            cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        if (auto cell = tableView.cellForRowAtIndexPath(indexPath))
            cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    }
    if (selectBlock_)
        selectBlock_(tapped);
}
