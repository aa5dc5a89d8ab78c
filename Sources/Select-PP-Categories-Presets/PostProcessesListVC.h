#pragma once

#include "Select-PP-Categories-Presets/BrowserTabListVC.h"

#include <memory>
#include <string>
#include <vector>

class PostProcess;

inline constexpr std::string_view kPostProcessesListVCInterfaceName = "PostProcessesListVC";

// A list of effects in one of three styles: the effects of one category,
// all effects, or the favourites. Choosing one previews it on the main
// screen; in edit mode rows are hidden ("Hide") and reordered, the order
// stored for a category or for Favorites.
class PostProcessesListVC : public BrowserTabListVC {
public:
    enum Style { kStyleCategory = 0, kStyleAllEffects = 1, kStyleFavorites = 2 };
    static constexpr ui::Float kRowHeight = 141;

    PostProcessesListVC();

    void initWithOwner(std::weak_ptr<SelectPostProcessVCOwner> owner, bool showOnlyFavorites);
    void initWithOwner(std::weak_ptr<SelectPostProcessVCOwner> owner, std::string category);

    int style() const { return _style; }
    void setStyle(int style) { _style = style; }
    std::shared_ptr<PostProcess> selected_pp() const { return m_selected_pp.lock(); }
    void setSelected_pp(std::weak_ptr<PostProcess> effect) { m_selected_pp = std::move(effect); }
    const std::vector<std::shared_ptr<PostProcess>>& filters() const { return m_filters; }

    // ---- the tab-list protocol
    void reloadData() override;
    std::optional<ui::IndexPath> getVisibleRowIndexPath() override;
    void setEditState(bool editing) override;

    // ---- actions
    void validateEdit();
    void on_btn_rnd_filter();
    void on_cancel_touched() { cancel(); }
    void back();
    void edit();

    // ---- outlets
    ui::Label* help_label() const { return m_help_label.get(); }
    ui::Button* edit_button() const { return m_edit_button.get(); }
    ui::Button* done_button() const { return m_done_button.get(); }
    ui::Button* back_button() const { return m_back_button.get(); }
    ui::Button* cancel_button() const { return m_cancel_button.get(); }
    ui::Button* random_button() const { return m_random_button.get(); }

    void viewDidLoad() override;

    // ---- table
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
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath&) override
    {
        return "Hide";
    }
    void tableViewWillBeginEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { leavePreviewMode(); }

    static void registerInterface();

protected:
    void deselectCell(const fnd::Notification& notification) override;

private:
    bool hasEffectAt(const ui::IndexPath& indexPath) const;
    void showEditButtons(bool editing);

    std::string m_current_category;
    bool m_state = false;
    std::vector<std::shared_ptr<PostProcess>> m_filters;
    std::weak_ptr<PostProcess> m_selected_pp;
    int _style = kStyleCategory;
    std::shared_ptr<ui::Label> m_help_label;
    std::shared_ptr<ui::Button> m_random_button, m_cancel_button, m_back_button, m_done_button, m_edit_button;
};
