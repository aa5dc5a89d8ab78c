#pragma once

#include "ImageEditorViewController/ToolSelectViewController/ToolSelectTabViewControllerDelegate.h"

#include "foundation/Value.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include <memory>
#include <string>

// One tab of the tool picker: a heading, a Cancel button and a list of named
// entries, each with an integer identifier. Built from the interface
// "ToolSelectTabViewController".
class ToolSelectTabViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    static constexpr const char* kNibName = "ToolSelectTabViewController";
    ToolSelectTabViewController();

    // Appends the entry {"id": identifier, "name": name}.
    void add_tool_with_name(const std::string& name, int32_t identifier);
    // One dictionary an entry, in insertion order.
    const fnd::Value& m_tools() const { return tools_; }

    std::shared_ptr<ToolSelectTabViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ToolSelectTabViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Outlets of the interface.
    const std::shared_ptr<ui::TableView>& table_view() const { return table_view_; }
    void setTable_view(std::shared_ptr<ui::TableView> table) { table_view_ = std::move(table); }
    const std::shared_ptr<ui::Label>& lbl_title() const { return lbl_title_; }
    void setLbl_title(std::shared_ptr<ui::Label> label) { lbl_title_ = std::move(label); }

    // The interface's Cancel button.
    void on_cancel_touched();

    void viewDidLoad() override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<gfx::Float> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    fnd::Value tools_ = fnd::Value::array();
    std::shared_ptr<ui::TableView> table_view_;
    std::shared_ptr<ui::Label> lbl_title_;
    std::weak_ptr<ToolSelectTabViewControllerDelegate> delegate_;
};
