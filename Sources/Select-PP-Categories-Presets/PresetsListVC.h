#pragma once

#include "Select-PP-Categories-Presets/BrowserTabListVC.h"

#include <memory>

class CustomPreset;

inline constexpr std::string_view kPresetsListVCInterfaceName = "PresetsListVC";

// The Presets tab: the user's presets from the preset manager. Choosing one
// previews it on the main screen; in edit mode presets are reordered and deleted.
class PresetsListVC : public BrowserTabListVC {
public:
    static constexpr ui::Float kRowHeight = 141;

    PresetsListVC();

    void setOwner(std::weak_ptr<SelectPostProcessVCOwner> owner) { m_owner = std::move(owner); }
    std::shared_ptr<CustomPreset> selected_preset() const { return m_selected_preset.lock(); }

    void reloadData() override;
    std::optional<ui::IndexPath> getVisibleRowIndexPath() override { return firstVisibleRowScrolledToTop(); }
    void setEditState(bool editing) override;
    void addNewCell() override { addPresetClick(); }
    void addPresetClick();

    ui::Label* help_label() const { return m_help_label.get(); }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                     const ui::IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void tableViewMoveRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& from,
                                     const ui::IndexPath& to) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) override;
    void tableViewWillBeginEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { leavePreviewMode(); }

    static void registerInterface();

protected:
    void deselectCell(const fnd::Notification& notification) override;

private:
    std::shared_ptr<ui::Label> m_help_label;
    std::weak_ptr<CustomPreset> m_selected_preset;
};
