#include "facebook/picker/VTGridView.h"

#include "uikit/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Counts past this are not a grid anyone scrolls; capping them keeps the
// conversions from float defined and the index arithmetic from wrapping.
constexpr unsigned kMostGridLines = 1u << 24;

// `value` truncated to a count: 0 for anything not above 0 (negative, NaN),
// capped at kMostGridLines.
unsigned truncatedGridCount(double value)
{
    if (!(value > 0))
        return 0;
    return value >= kMostGridLines ? kMostGridLines : unsigned(value);
}

// How many tiles of `cell` fit across `length`: at least one, so a grid
// narrower than a tile still shows a line of them.
unsigned tilesAcross(ui::Float length, ui::Float cell) { return std::max(1u, truncatedGridCount(length / cell)); }

unsigned linesFor(unsigned cells, unsigned perLine) { return std::max(1u, cells / perLine + (cells % perLine != 0)); }

}  // namespace

VTGridView::VTGridView(const ui::Rect& frame) : ui::ScrollView(frame) {}

std::shared_ptr<VTGridViewDelegate> VTGridView::delegate() const
{
    auto delegate = gridDelegate_.lock();
    if (!delegate || ScrollView::delegate().get() != static_cast<ui::ScrollViewDelegate*>(delegate.get()))
        return nullptr;
    return delegate;
}

void VTGridView::setDelegate(std::weak_ptr<VTGridViewDelegate> delegate)
{
    ScrollView::setDelegate(delegate);
    gridDelegate_ = std::move(delegate);
}

// ---- loading

void VTGridView::awakeFromNib()
{
    ScrollView::awakeFromNib();
    reloadData();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    // The tiles still see their touches (a tile may highlight itself).
    tap->setCancelsTouchesInView(false);
    tap->addTarget(this, &VTGridView::handleTap);
    addGestureRecognizer(tap);
}

void VTGridView::reloadData()
{
    int orientation = 0;
    int count = 0;
    ui::Size size;
    ui::ViewRef header;
    if (auto source = dataSource())
        source->gridView(*this, orientation, count, size, header);
    orientation_ = orientation;
    cellSize_ = size;
    // The layout divides by the tile's size: a tile without area, like a
    // negative count, leaves the grid empty.
    const bool tilesHaveArea =
        size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height);
    numberOfCells_ = count > 0 && tilesHaveArea ? unsigned(count) : 0;

    if (headerView_)
        headerView_->removeFromSuperview();
    headerView_ = std::move(header);
    placeHeader();

    rearrangeViewsFromOldOffset(contentOffset());
    reloadVisibleCells();
}

void VTGridView::placeHeader()
{
    if (!headerView_)
        return;
    // At the start of the content, centred across it; the tiles begin after it.
    ui::Rect frame = headerView_->frame();
    if (isVertical()) {
        headerView_->setAutoresizingMask(ui::FlexibleWidth);
        frame.origin = ui::Point{(bounds().width() - frame.width()) / 2, 0};
    } else {
        headerView_->setAutoresizingMask(ui::FlexibleHeight);
        frame.origin = ui::Point{0, (bounds().height() - frame.height()) / 2};
    }
    headerView_->setFrame(frame);
    addSubview(headerView_);
}

ui::Float VTGridView::headerExtent() const
{
    if (!headerView_)
        return 0;
    return isVertical() ? headerView_->frame().height() : headerView_->frame().width();
}

// ---- tiles in and out

VTGridViewCellRef VTGridView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    for (auto it = reusableCells_.begin(); it != reusableCells_.end(); ++it) {
        if ((*it)->reuseIdentifier() == identifier) {
            VTGridViewCellRef cell = *it;
            reusableCells_.erase(it);
            return cell;
        }
    }
    return nullptr;
}

VTGridViewCellRef VTGridView::cellForIndex(unsigned index)
{
    for (const auto& cell : pVisibleCells_)
        if (cell->index() == index)
            return cell;
    auto source = dataSource();
    return source ? source->gridView(*this, index) : nullptr;
}

void VTGridView::showCell(const VTGridViewCellRef& cell, unsigned index, const ui::Rect& frame)
{
    // A source that hands out a waiting tile without dequeuing it must not
    // leave it in both sets.
    reusableCells_.erase(cell);
    cell->setIndex(index);
    cell->setFrame(frame);
    insertSubview(cell, 0);
    pVisibleCells_.insert(cell);
}

void VTGridView::enqueueCell(const VTGridViewCellRef& cell)
{
    cell->removeFromSuperview();
    pVisibleCells_.erase(cell);
    reusableCells_.insert(cell);
}

void VTGridView::removeAllCells()
{
    for (const auto& cell : pVisibleCells_)
        cell->removeFromSuperview();
    pVisibleCells_.clear();
    reusableCells_.clear();
}

// ---- geometry

ui::Rect VTGridView::frameForCell(unsigned index) const
{
    const ui::Float g = cellInterval_;
    const ui::Float cw = cellSize_.width;
    const ui::Float ch = cellSize_.height;
    if (isVertical()) {
        const unsigned column = numberOfColumns_ ? index % numberOfColumns_ : 0;
        const unsigned row = numberOfColumns_ ? index / numberOfColumns_ : 0;
        return ui::Rect(g + column * (cw + g), g + headerExtent() + row * (ch + g), cw, ch);
    }
    const unsigned column = numberOfRows_ ? index / numberOfRows_ : 0;
    const unsigned row = numberOfRows_ ? index % numberOfRows_ : 0;
    return ui::Rect(g + headerExtent() + column * (cw + g), g + row * (ch + g), cw, ch);
}

ui::Float VTGridView::linePitch() const { return (isVertical() ? cellSize_.height : cellSize_.width) + cellInterval_; }

unsigned VTGridView::firstIndexAtOffset(ui::Float offset) const
{
    const ui::Float pitch = linePitch();
    if (!(pitch > 0))
        return 0;
    const double line = std::floor((offset - headerExtent()) / pitch);
    const double index = line * (isVertical() ? numberOfColumns_ : numberOfRows_);
    // Clamped before the conversion: a line above the first is the first, and
    // one past the end shows nothing either way.
    return std::min(truncatedGridCount(index), numberOfCells_);
}

// ---- layout

void VTGridView::rearrangeViewsFromOldOffset(ui::Point oldOffset)
{
    laidOutSize_ = bounds().size;
    const unsigned n = numberOfCells_;
    const bool vertical = isVertical();
    if (n == 0) {
        if (!pVisibleCells_.empty()) {
            removeAllCells();
            ui::Size size = contentSize();
            (vertical ? size.height : size.width) = 0;
            setContentSize(size);
        }
        return;
    }

    // Before the first layout there is no previous count: the new one stands in.
    const unsigned previousColumns = numberOfColumns_;
    const unsigned previousRows = numberOfRows_;

    const ui::Float width = bounds().width();
    const ui::Float height = bounds().height();
    const ui::Float cw = cellSize_.width;
    const ui::Float ch = cellSize_.height;
    const ui::Float header = headerExtent();
    if (vertical) {
        numberOfColumns_ = tilesAcross(width, cw);
        numberOfRows_ = linesFor(n, numberOfColumns_);
        cellInterval_ = (width - numberOfColumns_ * cw) / (numberOfColumns_ + 1);
        setContentSize(ui::Size{width, header + numberOfRows_ * (ch + cellInterval_) + cellInterval_});
    } else {
        numberOfRows_ = tilesAcross(height, ch);
        numberOfColumns_ = linesFor(n, numberOfRows_);
        cellInterval_ = (height - numberOfRows_ * ch) / (numberOfRows_ + 1);
        setContentSize(ui::Size{header + numberOfColumns_ * (cw + cellInterval_) + cellInterval_, height});
    }

    const ui::Float oldPosition = vertical ? oldOffset.y : oldOffset.x;
    const unsigned first = firstIndexAtOffset(oldPosition);

    // The line at the top before the change, in the previous layout: read
    // before tiling for the new one brings in tiles of lower indices.
    std::optional<unsigned> oldFirstIndex;
    for (const auto& cell : pVisibleCells_)
        oldFirstIndex = std::min(cell->index(), oldFirstIndex.value_or(cell->index()));

    if (pVisibleCells_.size() != n)
        tileViews();

    // The tiles on screen show the lines from `first` on: renumbered in
    // order, and dropped past the end.
    std::vector<VTGridViewCellRef> sorted(pVisibleCells_.begin(), pVisibleCells_.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const VTGridViewCellRef& a, const VTGridViewCellRef& b) { return a->index() < b->index(); });
    for (size_t k = 0; k < sorted.size(); ++k) {
        const VTGridViewCellRef& cell = sorted[k];
        if (first + k < n) {
            cell->setIndex(unsigned(first + k));
            cell->setFrame(frameForCell(cell->index()));
        } else {
            cell->removeFromSuperview();
            pVisibleCells_.erase(cell);
        }
    }

    // Keep the line that was at the top there, as far into it as before.
    if (!(oldPosition > header))
        return;
    const bool anyTile = !pVisibleCells_.empty();
    const unsigned previousPerLine = vertical ? previousColumns : previousRows;
    const unsigned perLine = previousPerLine ? previousPerLine : (vertical ? numberOfColumns_ : numberOfRows_);
    const unsigned oldLine = anyTile ? oldFirstIndex.value_or(first) / perLine : 0;
    const ui::Float residual = oldPosition - header - oldLine * linePitch() - cellInterval_;
    const ui::Rect firstFrame = anyTile ? frameForCell(first) : ui::Rect();
    const ui::Float start = vertical ? firstFrame.minY() : firstFrame.minX();
    const ui::Float end = vertical ? contentSize().height - height : contentSize().width - width;
    const ui::Float lowest = vertical ? minimumContentOffset().y : minimumContentOffset().x;
    const ui::Float position = std::max(lowest, std::min(start + residual, end));
    setContentOffset(vertical ? ui::Point{contentOffset().x, position} : ui::Point{position, contentOffset().y});
}

void VTGridView::tileViews()
{
    const unsigned n = numberOfCells_;
    if (n == 0 || numberOfColumns_ == 0 || numberOfRows_ == 0)
        return;
    const bool vertical = isVertical();
    const unsigned first = firstIndexAtOffset(vertical ? contentOffset().y : contentOffset().x);
    const ui::Float viewport = vertical ? bounds().height() : bounds().width();
    const ui::Float cell = vertical ? cellSize_.height : cellSize_.width;
    const unsigned perLine = vertical ? numberOfColumns_ : numberOfRows_;
    // The lines in view and one more, which scrolls in next.
    const uint64_t lines = truncatedGridCount(std::ceil(viewport / cell)) + uint64_t(1);
    const uint64_t last = std::min<uint64_t>(first + perLine * lines - 1, n - 1);

    std::vector<bool> shown(first <= last ? size_t(last - first + 1) : 0, false);
    std::vector<VTGridViewCellRef> leaving;
    for (const VTGridViewCellRef& visible : pVisibleCells_) {
        const unsigned index = visible->index();
        if (index < first || index > last)
            leaving.push_back(visible);
        else
            shown[index - first] = true;
    }
    for (const VTGridViewCellRef& gone : leaving)
        enqueueCell(gone);
    if (first > last)
        return;
    auto source = dataSource();
    if (!source)
        return;
    for (uint64_t index = first; index <= last; ++index) {
        if (shown[size_t(index - first)])
            continue;
        if (VTGridViewCellRef fresh = source->gridView(*this, unsigned(index)))
            showCell(fresh, unsigned(index), frameForCell(unsigned(index)));
    }
}

void VTGridView::reloadVisibleCells()
{
    auto source = dataSource();
    for (const VTGridViewCellRef& cell : CellSet(pVisibleCells_)) {
        const ui::Rect frame = cell->frame();
        const unsigned index = cell->index();
        enqueueCell(cell);
        // Normally the same tile comes back through the waiting ones.
        if (VTGridViewCellRef fresh = source ? source->gridView(*this, index) : nullptr)
            showCell(fresh, index, frame);
    }
}

void VTGridView::relayoutForFrame(std::optional<ui::Rect> frame)
{
    // The tiles jump to their new places; nothing slides across.
    const bool animationsWereEnabled = areAnimationsEnabled();
    setAnimationsEnabled(false);
    const ui::Point oldOffset = contentOffset();
    if (frame)
        ui::View::setFrame(*frame);
    rearrangeViewsFromOldOffset(oldOffset);
    reloadVisibleCells();
    setAnimationsEnabled(animationsWereEnabled);
}

void VTGridView::setFrame(const ui::Rect& frame) { relayoutForFrame(frame); }

void VTGridView::setContentSize(ui::Size size)
{
    if (isVertical() && size.height < bounds().height())
        size.height = bounds().height() + 1;
    ScrollView::setContentSize(size);
}

void VTGridView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (!(bounds().size == laidOutSize_))
        relayoutForFrame(std::nullopt);
    tileViews();
}

void VTGridView::didScroll() { setNeedsLayout(); }

// ---- taps

void VTGridView::handleTap(ui::GestureRecognizer* sender)
{
    auto gridDelegate = delegate();
    if (!gridDelegate || !sender)
        return;
    auto* tap = dynamic_cast<ui::TapGestureRecognizer*>(sender);
    const int operation = tap && tap->numberOfTapsRequired() == 1 ? 0 : 1;
    const ui::Point point = sender->locationInView(this);
    int index = kNoCellIndex;
    for (const auto& cell : pVisibleCells_) {
        if (cell->frame().contains(point)) {
            index = int(cell->index());
            break;
        }
    }
    gridDelegate->gridView(*this, operation, point, index);
}
