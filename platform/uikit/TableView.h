#pragma once

#include "uikit/IndexPath.h"
#include "uikit/ScrollView.h"
#include "uikit/TableViewCell.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class TableView;

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewRowAnimation { Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6 };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1 };

// Where the rows come from. The table asks for cells only for rows it shows.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int tableViewNumberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                          const IndexPath& indexPath) = 0;
    virtual int numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
    // An empty title means no header (footer).
    virtual std::string tableViewTitleForHeaderInSection(TableView& /*tableView*/, int /*section*/) { return {}; }
    virtual std::string tableViewTitleForFooterInSection(TableView& /*tableView*/, int /*section*/) { return {}; }
    virtual bool tableViewCanEditRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/)
    {
        return true;
    }
    // Rows show a reorder control in editing mode when this answers true.
    virtual bool tableViewCanMoveRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/)
    {
        return false;
    }
    // The user confirmed a delete (or an insert). The data source removes the
    // row from its data and tells the table (deleteRowsAtIndexPaths or reloadData).
    virtual void tableViewCommitEditingStyle(TableView& /*tableView*/, TableViewCellEditingStyle /*style*/,
                                             const IndexPath& /*indexPath*/)
    {
    }
    // Whether the data source handles commitEditingStyle: the platform offers
    // the swipe-to-delete gesture only to data sources that do. Answer true
    // when overriding tableViewCommitEditingStyle.
    virtual bool respondsToCommitEditingStyle() const { return false; }
    // The user dragged a row from one place to another; the data source moves
    // it in its data (the table has already moved the cells).
    virtual void tableViewMoveRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*from*/,
                                             const IndexPath& /*to*/)
    {
    }
};

// What the table tells and asks about rows; every message optional.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual Float tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    // A section's header (footer) height; none keeps the table's own, which
    // follows the title.
    virtual std::optional<Float> tableViewHeightForHeaderInSection(TableView& /*tableView*/, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<Float> tableViewHeightForFooterInSection(TableView& /*tableView*/, int /*section*/)
    {
        return std::nullopt;
    }
    virtual void tableViewWillDisplayCell(TableView& /*tableView*/, TableViewCell& /*cell*/,
                                          const IndexPath& /*indexPath*/)
    {
    }
    // The row the tap selects (another one, or none to refuse).
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView& /*tableView*/,
                                                                       const IndexPath& indexPath)
    {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView& /*tableView*/,
                                                                         const IndexPath& indexPath)
    {
        return indexPath;
    }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView& /*tableView*/,
                                                                   const IndexPath& /*indexPath*/)
    {
    }
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView& /*tableView*/,
                                                                             const IndexPath& /*indexPath*/)
    {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView& /*tableView*/,
                                                                                   const IndexPath& /*indexPath*/)
    {
        return "Delete";
    }
    virtual bool tableViewShouldIndentWhileEditingRowAtIndexPath(TableView& /*tableView*/,
                                                                 const IndexPath& /*indexPath*/)
    {
        return true;
    }
    // A swipe opened the delete button of a row (and closed it again).
    virtual void tableViewWillBeginEditingRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual void tableViewDidEndEditingRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual IndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPath(TableView& /*tableView*/,
                                                                        const IndexPath& /*from*/,
                                                                        const IndexPath& proposed)
    {
        return proposed;
    }
};

// A vertical list of rows in sections, plain or grouped. The table asks its
// data source for the counts and titles of every section and its delegate for
// every row's height (to know its content size), but for cells only for rows
// that are on screen; cells that scroll away are kept for reuse under their
// reuse identifier. A tap selects a row; in editing mode rows show a delete
// control and, when they can move, a reorder control; outside editing a
// sideways swipe opens a row's delete button.
class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }

    Float rowHeight() const { return rowHeight_; }
    void setRowHeight(Float height);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    View* tableHeaderView() const { return tableHeaderView_.get(); }
    void setTableHeaderView(ViewRef view);
    View* tableFooterView() const { return tableFooterView_.get(); }
    void setTableFooterView(ViewRef view);

    // ---- data
    // Forgets the visible cells and the row geometry; everything is asked for
    // again at the next layout (or at the next question to the table).
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    // The data source has already removed (inserted) the rows; the table
    // checks its counts against the change and animates the rows.
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void beginUpdates() {}
    void endUpdates() {}
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    int numberOfSections();
    int numberOfRowsInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForSection(int section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);
    // The cell of a visible row, or null.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();

    // ---- selection
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool on) { allowsSelectionDuringEditing_ = on; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    // Selects without telling the delegate (none deselects all).
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // ---- editing
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);

    void layoutSubviews() override;

    static constexpr Float kDefaultRowHeight = 44;
    static constexpr Float kPlainHeaderHeight = 22;

protected:
    void didScroll() override;
    void tapped(Point p, const Touch& touch, const Event& event) override;
    bool touchBeganHook(Point p, const Touch& touch, const Event& event) override;
    void touchMovedHook(Point p, const Touch& touch, const Event& event) override;
    void touchEndedHook(Point p, const Touch& touch, const Event& event, bool cancelled) override;
    void dragBegan() override;
    bool claimDrag(Point start, Point now) override;

private:
    struct Section {
        int rows = 0;
        std::string headerTitle, footerTitle;
        Float top = 0;  // where the section (its header) starts
        Float headerHeight = 0, footerHeight = 0;
        std::vector<Float> rowTop, rowHeight;
        Float bottom = 0;
    };
    void ensureGeometry();
    void computeGeometry();
    void rebuildSectionViews();
    void tile();
    Rect rowRect(const IndexPath& ip) const;
    std::shared_ptr<TableViewCell> makeCell(const IndexPath& ip);
    void configureCellEditing(TableViewCell& cell, const IndexPath& ip);
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void layoutSectionViews();
    Float sideMargin() const;
    bool validIndexPath(const IndexPath& ip) const;
    void showConfirmation(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip, bool swipe);
    void hideConfirmation();
    void commitDelete(const TableViewCell* cell);
    void selectFromTap(const IndexPath& ip);
    void clearHighlight();
    // Moves the visible cells to their rows' new places (animated or not).
    void relayoutCells(bool animated);
    void finishReorder(bool cancelled);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    Float rowHeight_ = kDefaultRowHeight;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::gray(0.88f);
    ViewRef tableHeaderView_, tableFooterView_;

    bool needsReload_ = true;
    bool inDataSource_ = false;
    std::vector<Section> sections_;
    std::vector<ViewRef> headerViews_, footerViews_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::set<IndexPath> selected_;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;

    std::weak_ptr<TableViewCell> highlighted_;
    // The row whose delete button is shown, and whether a swipe opened it.
    std::weak_ptr<TableViewCell> confirming_;
    bool confirmingBySwipe_ = false;
    // A row being dragged by its reorder control.
    std::shared_ptr<TableViewCell> reorderCell_;
    IndexPath reorderFrom_;
    Float reorderGrab_ = 0;
};

}  // namespace ui
