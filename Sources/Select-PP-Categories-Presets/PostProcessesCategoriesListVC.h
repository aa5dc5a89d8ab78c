#pragma once

#include "Select-PP-Categories-Presets/BrowserTabListVC.h"

#include "uikit/ImageView.h"

#include <memory>
#include <string>
#include <vector>

class PostProcess;

inline constexpr std::string_view kPostProcessesCategoriesListVCInterfaceName = "PostProcessesCategoriesListVC";
inline constexpr std::string_view kPostProcessCategorieCellInterfaceName = "PostProcessCategorieCell";
inline constexpr std::string_view kPostProcessCategorieCellIdentifier = "PostProcessCategorieCellIdentifier";
inline constexpr std::string_view kCategoriesCellImageName = "categories_cell.png";
// The user's order of the categories, an array of their names.
inline constexpr std::string_view kSortedCategoriesCustomKey = "sortedCategoriesCustom";

// A category row: its name over the row art, an arrow that fades in edit mode.
class PostProcessCategorieCell : public ui::TableViewCell {
public:
    PostProcessCategorieCell();
    ui::Label* lbl_name() const { return m_lbl_name.get(); }
    ui::ImageView* arrow() const { return m_arrow.get(); }
    ui::ImageView* iv() const { return m_iv.get(); }
    void setEditing(bool editing, bool animated) override;
    static void registerInterface();

private:
    std::shared_ptr<ui::Label> m_lbl_name;
    std::shared_ptr<ui::ImageView> m_iv;
    std::shared_ptr<ui::ImageView> m_arrow;
};

// The Categories tab: the category names in the user's order; choosing one
// opens its effect list, which is reopened at the remembered row when the
// browser comes back.
class PostProcessesCategoriesListVC : public BrowserTabListVC {
public:
    static constexpr ui::Float kRowHeight = 63;

    PostProcessesCategoriesListVC();

    // The flag is not used by categories.
    void initWithOwner(std::weak_ptr<SelectPostProcessVCOwner> owner, bool showOnlyFavorites);

    const std::vector<std::string>& list() const { return m_list; }
    const std::string& m_start_category() const { return m_start_category_; }
    void setM_start_category(std::string category) { m_start_category_ = std::move(category); }

    void reloadData() override;
    std::optional<ui::IndexPath> getVisibleRowIndexPath() override;
    void setEditState(bool editing) override;
    void edit();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewMoveRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& from,
                                     const ui::IndexPath& to) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override
    {
        return ui::TableViewCellEditingStyle::None;
    }

    ui::Button* edit_button() const { return m_edit_button.get(); }
    ui::Button* done_button() const { return m_done_button.get(); }
    ui::Button* cancel_button() const { return m_cancel_button.get(); }

    static void registerInterface();

protected:
    void deselectCell(const fnd::Notification& notification) override;

private:
    // The saved order when it is an array of as many names as the owner's.
    std::vector<std::string> customOrderOr(std::vector<std::string> ownerOrder) const;
    void saveSortingWhenChanged();
    void restoreScrollPosition() override;

    std::vector<std::string> m_list;
    bool m_list_built = false;
    bool _needSaveSorting = false;
    std::string m_start_category_;
    std::weak_ptr<PostProcess> m_selected_pp;
    std::shared_ptr<ui::Button> m_done_button, m_edit_button, m_cancel_button;
};
