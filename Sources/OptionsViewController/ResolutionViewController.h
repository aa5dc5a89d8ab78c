#pragma once

#include "uikit/Label.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include <memory>
#include <string>

// What the choice list reads and changes: the options screen's pending values.
class ResolutionViewControllerDelegate {
public:
    virtual ~ResolutionViewControllerDelegate() = default;
    virtual std::string titleForResolutionIndex(unsigned index) = 0;
    virtual std::string titleForStartAppIndex(unsigned index) = 0;
    virtual std::string titleForPreviewQuality(unsigned index) = 0;
    virtual unsigned resolutionsCount() = 0;
    virtual unsigned modesCount() = 0;
    virtual unsigned previewQualityCount() = 0;
    virtual unsigned resolutionIndex() = 0;
    virtual void setResolutionIndex(unsigned index) = 0;
    virtual unsigned startAppIndex() = 0;
    virtual void setStartAppIndex(unsigned index) = 0;
    virtual unsigned previewQuality() = 0;
    virtual void setPreviewQuality(unsigned quality) = 0;
};

// A list of titles with one checked, pushed inside the options popover; a
// tap moves the check and hands the new index to the delegate at once.
class ResolutionViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static constexpr const char* kInterfaceName = "ResolutionViewController";
    static constexpr const char* kCellID = "ResolutionControllerResolutionsCellID";
    enum Mode : int { kMaximumResolution = 0, kStartMode = 1, kPreviewQuality = 2 };

    ResolutionViewController();

    void setDelegate(ResolutionViewControllerDelegate* delegate) { _delegate = delegate; }
    int mode() const { return _mode; }
    void setMode(int mode) { _mode = mode; }

    void viewDidLoad() override;
    void back();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::string tableViewTitleForFooterInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    ui::TableView* tableView() const { return _tableView.get(); }
    ui::Label* titleLabel() const { return _titleLabel.get(); }
    void setOutlets(std::shared_ptr<ui::TableView> table, std::shared_ptr<ui::Label> title);

private:
    std::string titleForRow(unsigned row) const;
    unsigned currentValue() const;
    void setCurrentValue(unsigned value);

    // The options screen, which pushed this list and outlives it.
    ResolutionViewControllerDelegate* _delegate = nullptr;
    std::shared_ptr<ui::TableView> _tableView;
    std::shared_ptr<ui::Label> _titleLabel;
    int _mode = kMaximumResolution;
};

// A row of the options' lists: its title, checked or not (both lists share
// the reuse identifier).
std::shared_ptr<ui::TableViewCell> checkableCell(ui::TableView& tableView, std::string title, bool checked);
ui::TableViewCellAccessoryType checkFor(bool checked);

// Registers the interface builders of the options screens; later calls change nothing.
void registerOptionsInterfaces();
