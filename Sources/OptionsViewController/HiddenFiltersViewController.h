#pragma once

#include "uikit/BarButtonItem.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The options screen's hidden effects and the marks of those to show again.
class HiddenFiltersViewControllerDelegate {
public:
    virtual ~HiddenFiltersViewControllerDelegate() = default;
    virtual const std::vector<std::string>& hiddenFilters() = 0;
    // Indexes into hiddenFilters() marked to be shown again on Done.
    virtual std::set<size_t>& indexesOfFiltersWhichNeedSetVisible() = 0;
};

// The hidden effects, each checked while it stays hidden; unchecking marks it
// to be shown again. Nothing is stored here: the options screen's Done does.
class HiddenFiltersViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    static constexpr const char* kInterfaceName = "HiddenFiltersViewController";
    static constexpr const char* kCheckTitle = "Check";
    static constexpr const char* kUncheckTitle = "Uncheck";
    static constexpr const char* kFooter =
        "You can hide effects you don't want to use. To hide an effect, swap on it and tap the Hide button. You "
        "can unhide any effect whenever you want, anyway.";
    static constexpr ui::Float kMinimumHeight = 475;

    HiddenFiltersViewController();

    void setDelegate(HiddenFiltersViewControllerDelegate* delegate) { _delegate = delegate; }

    void viewDidLoad() override;
    // Checks every row, or unchecks every row, by the button's title.
    void unhideAll();
    void back();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::string tableViewTitleForFooterInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    ui::TableView* tableView() const { return _tableView.get(); }
    ui::BarButtonItem* uncheckButton() const { return _uncheckButton.get(); }
    void setOutlets(std::shared_ptr<ui::TableView> table, std::shared_ptr<ui::BarButtonItem> uncheckButton);

private:
    size_t hiddenCount() const { return _delegate ? _delegate->hiddenFilters().size() : 0; }

    // The options screen, which pushed this list and outlives it.
    HiddenFiltersViewControllerDelegate* _delegate = nullptr;
    std::shared_ptr<ui::TableView> _tableView;
    std::shared_ptr<ui::BarButtonItem> _uncheckButton;
};
