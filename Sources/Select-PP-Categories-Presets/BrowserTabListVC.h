#pragma once

#include "Select-PP-Categories-Presets/SelectPostProcessVCOwner.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVCTabList.h"

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include "foundation/Notification.h"
#include "foundation/ObservationToken.h"

#include <memory>
#include <optional>
#include <string>

class SelectPostProcessVC;

// What the lists of the browser's tabs share: the owner and the browser they
// report to, their table and title, the row to restore when the view loads,
// and the selection notification they observe from creation to destruction.
class BrowserTabListVC : public ui::ViewController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public SelectPostProcessVCTabList {
public:
    explicit BrowserTabListVC(std::string nibName);
    ~BrowserTabListVC() override;

    void setSelect_pp_vc(std::weak_ptr<SelectPostProcessVC> browser) { m_select_pp_vc = std::move(browser); }
    std::shared_ptr<SelectPostProcessVC> select_pp_vc() const { return m_select_pp_vc.lock(); }
    std::shared_ptr<SelectPostProcessVCOwner> owner() const { return m_owner.lock(); }

    // Kept for the view's loading; a list whose view has loaded goes there now.
    void scrollToIndexPath(std::optional<ui::IndexPath> indexPath) override;

    // Outlets, set by the interface file.
    ui::TableView* table_view() const { return m_table_view.get(); }
    ui::Label* title_label() const { return m_title.get(); }
    void setTable_view(std::shared_ptr<ui::TableView> table);
    void setTitle_label(std::shared_ptr<ui::Label> label) { m_title = std::move(label); }

    // Fills the list, goes to the remembered row, shows the title.
    void viewDidLoad() override;
    // The title takes the room its bar's shown buttons leave.
    void viewWillAppear(bool animated) override;
    // A list opened while the owner's toolbar covers its foot (a category
    // chosen during a preview) ends with its last row above the toolbar.
    void viewDidAppear(bool animated) override;

    // Every row of the lists moves in edit mode, without indentation; a swipe
    // first leaves the effect preview.
    bool tableViewCanMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override
    {
        return false;
    }
    void tableViewWillBeginEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { leavePreviewMode(); }

    // The browser's cancel (closes it).
    void cancel();

protected:
    virtual void deselectCell(const fnd::Notification& notification) = 0;

    // Goes to m_scroll_path (set) and forgets it.
    virtual void restoreScrollPosition();
    // The first visible row scrolled to the top, or none.
    std::optional<ui::IndexPath> firstVisibleRowScrolledToTop();
    // Leaves the owner's effect-preview mode before editing starts, so that
    // the selection notification this causes does not reload the table (the
    // row being swiped keeps its control).
    void leavePreviewMode();
    // Reloads the table without the rows it had selected: the rows light up
    // again only for the item this list still holds as chosen.
    void reloadTable();
    // Lets the table scroll its last rows above the owner's panel that lies
    // over the lists' foot (its listsCoveredBelow()), if one does.
    void keepRowsClearOfCover();
    // Marks the row and scrolls the least that shows it whole, clear of the cover.
    void showMarkedRow(const ui::IndexPath& row);
    // The title label shows the screen's title, between the bar's buttons.
    void showTitle();
    // Places the title label in the bar: centred when the title fits there
    // clear of the shown buttons, else across all the room between them,
    // where a title still too long ends in an ellipsis.
    void layOutTitle();
    // Runs `call` with the owner on the next turn, unless this list is gone by then.
    void callOwnerOnNextTurn(std::function<void(SelectPostProcessVCOwner&)> call);

    std::weak_ptr<SelectPostProcessVCOwner> m_owner;
    std::weak_ptr<SelectPostProcessVC> m_select_pp_vc;
    std::shared_ptr<ui::TableView> m_table_view;
    std::shared_ptr<ui::Label> m_title;
    std::optional<ui::IndexPath> m_scroll_path;
    bool _noNeedReloadTableView = false;

private:
    fnd::ObservationToken selectionObservation_;  // last: its block uses the members above
};

// The parts of a list screen's interface every list has: the screen, its
// title bar with the title label, and the table below the bar.
namespace browser_list_interface {
inline constexpr ui::Float kWidth = 320;
inline constexpr ui::Float kHeight = 660;
inline constexpr ui::Float kBarHeight = 44;
std::shared_ptr<ui::View> makeScreen(BrowserTabListVC& list, ui::Float rowHeight);
std::shared_ptr<ui::Button> makeBarButton(ui::View& screen, ui::Float x, const std::string& title);
std::shared_ptr<ui::Label> makeHelpLabel(ui::View& screen, const std::string& text);
}  // namespace browser_list_interface
