#pragma once

#include "facebook/picker/VTGridViewCell.h"
#include "facebook/picker/VTGridViewDataSource.h"
#include "facebook/picker/VTGridViewDelegate.h"

#include "uikit/GestureRecognizer.h"
#include "uikit/ScrollView.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

// A scrolling grid of equal tiles that makes tiles only for the lines in view
// (plus one) and keeps those that scroll away for reuse, as a table does its
// rows. The tiles fill as many columns (or rows, when it scrolls sideways) as
// fit, with the spare space spread evenly between them and at the edges, after
// an optional header. A frame change keeps the first visible line at the top;
// a single tap reports the tile under the finger.
//
// Frame and content size are not virtual in the platform: the grid's own
// setFrame and setContentSize apply its rules when called on the grid, and a
// frame changed by the superview's autoresizing is laid out again in
// layoutSubviews.
class VTGridView : public ui::ScrollView {
public:
    using CellSet = std::unordered_set<VTGridViewCellRef>;

    // The index a tap between tiles reports.
    static constexpr int kNoCellIndex = INT_MAX;

    explicit VTGridView(const ui::Rect& frame = ui::Rect());

    std::shared_ptr<VTGridViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<VTGridViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    // The scroll view's delegate, as the grid's: null when the scroll view's
    // delegate is not the one set here.
    std::shared_ptr<VTGridViewDelegate> delegate() const;
    void setDelegate(std::weak_ptr<VTGridViewDelegate> delegate);

    // 0: scrolls vertically; anything else: horizontally.
    int orientation() const { return orientation_; }
    bool isVertical() const { return orientation_ == 0; }
    unsigned numberOfCells() const { return numberOfCells_; }
    unsigned numberOfColumns() const { return numberOfColumns_; }
    unsigned numberOfRows() const { return numberOfRows_; }
    ui::Size cellSize() const { return cellSize_; }
    // The gap between tiles and at the edges (negative when one tile is
    // wider than the grid).
    ui::Float cellInterval() const { return cellInterval_; }
    const ui::ViewRef& headerView() const { return headerView_; }

    // The tiles in the view now.
    CellSet visibleCells() const { return pVisibleCells_; }
    // The tiles waiting for reuse.
    const CellSet& reusableCells() const { return reusableCells_; }

    // Loads the data, then listens for single taps.
    void awakeFromNib() override;
    // Asks the data source for the shape and the header again and lays the
    // tiles out anew, keeping the offset's line where it can.
    void reloadData();
    // A tile waiting for reuse under `identifier`, taken out of the waiting
    // ones; null when there is none.
    VTGridViewCellRef dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The visible tile showing `index`, else a tile from the data source.
    VTGridViewCellRef cellForIndex(unsigned index);

    // Applies the frame with animations off and lays the tiles out again,
    // keeping the first visible line at the top.
    void setFrame(const ui::Rect& frame);
    // A vertical grid's content is at least one point higher than the grid,
    // so that it can always be dragged.
    void setContentSize(ui::Size size);
    void layoutSubviews() override;

protected:
    void didScroll() override;

private:
    ui::Rect frameForCell(unsigned index) const;
    void tileViews();
    void rearrangeViewsFromOldOffset(ui::Point oldOffset);
    void reloadVisibleCells();
    void handleTap(ui::GestureRecognizer* sender);

    // With animations off: applies `frame` (when given; the platform's
    // autoresizing may have applied it already), lays the tiles out from the
    // offset before and reloads them.
    void relayoutForFrame(std::optional<ui::Rect> frame);
    void placeHeader();
    // Puts `cell` into the view and the visible set as the tile of `index`.
    void showCell(const VTGridViewCellRef& cell, unsigned index, const ui::Rect& frame);
    // Moves `cell` out of the view and the visible set into the waiting ones.
    void enqueueCell(const VTGridViewCellRef& cell);
    void removeAllCells();
    // The first index of the line at `offset` along the scrolling axis.
    unsigned firstIndexAtOffset(ui::Float offset) const;
    // The distance from one line's start to the next along the scrolling axis.
    ui::Float linePitch() const;
    ui::Float headerExtent() const;

    std::weak_ptr<VTGridViewDataSource> dataSource_;
    std::weak_ptr<VTGridViewDelegate> gridDelegate_;
    int orientation_ = 0;
    unsigned numberOfCells_ = 0;
    unsigned numberOfColumns_ = 0;
    unsigned numberOfRows_ = 0;
    ui::Size cellSize_;
    ui::Float cellInterval_ = 0;
    ui::ViewRef headerView_;
    CellSet pVisibleCells_;
    CellSet reusableCells_;
    // The bounds size of the last layout: a different one in layoutSubviews
    // is a frame change the grid's setFrame did not see.
    ui::Size laidOutSize_;
};
