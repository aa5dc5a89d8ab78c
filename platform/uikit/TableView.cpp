#include "uikit/TableView.h"

#include "uikit/Animator.h"
#include "uikit/Label.h"

#include "foundation/Log.h"

#include "graphics/Text.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double kRowAnimationDuration = 0.3;
}

Float TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath& /*indexPath*/)
{
    return tableView.rowHeight();
}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style)
{
    setBackgroundColor(style == TableViewStyle::Grouped ? groupTableViewBackgroundColor() : Color::white());
    setAlwaysBounceVertical(true);
    setMultipleTouchEnabled(false);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    std::weak_ptr<ScrollViewDelegate> base;
    if (auto d = delegate.lock())
        base = std::static_pointer_cast<ScrollViewDelegate>(d);
    ScrollView::setDelegate(base);
    tableDelegate_ = std::move(delegate);
    reloadData();
}

void TableView::setRowHeight(Float height)
{
    if (!(height > 0) || !std::isfinite(height))
        return;
    rowHeight_ = height;
    reloadData();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    separatorStyle_ = style;
    for (auto& [ip, cell] : visible_)
        cell->setSeparator(separatorColor_, style != TableViewCellSeparatorStyle::None);
}

void TableView::setSeparatorColor(const Color& color)
{
    separatorColor_ = color;
    setSeparatorStyle(separatorStyle_);
}

void TableView::setTableHeaderView(ViewRef view)
{
    if (tableHeaderView_)
        tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_)
        addSubview(tableHeaderView_);
    reloadData();
}

void TableView::setTableFooterView(ViewRef view)
{
    if (tableFooterView_)
        tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_)
        addSubview(tableFooterView_);
    reloadData();
}

Float TableView::sideMargin() const
{
    if (style_ != TableViewStyle::Grouped)
        return 0;
    return bounds().width() > 400 ? 45 : 10;
}

// ---- geometry

void TableView::reloadData()
{
    hideConfirmation();
    clearHighlight();
    for (auto& [ip, cell] : std::map(visible_))
        enqueue(cell);
    visible_.clear();
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::ensureGeometry()
{
    if (!needsReload_ || inDataSource_)
        return;
    needsReload_ = false;
    computeGeometry();
    rebuildSectionViews();
}

void TableView::computeGeometry()
{
    auto ds = dataSource();
    auto del = delegate();
    sections_.clear();
    inDataSource_ = true;
    const bool grouped = style_ == TableViewStyle::Grouped;
    const Float textWidth = std::max<Float>(20, bounds().width() - 2 * sideMargin() - 20);
    Float y = tableHeaderView_ ? tableHeaderView_->bounds().height() : 0;
    const int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    for (int s = 0; s < count; ++s) {
        Section sec;
        sec.rows = std::max(0, ds->tableViewNumberOfRowsInSection(*this, s));
        sec.headerTitle = ds->tableViewTitleForHeaderInSection(*this, s);
        sec.footerTitle = ds->tableViewTitleForFooterInSection(*this, s);
        if (grouped) {
            sec.headerHeight = sec.headerTitle.empty()
                ? 10
                : gfx::sizeWithFont(sec.headerTitle, Font::boldSystemFont(17), Size{textWidth, 1e5f},
                                    gfx::LineBreakMode::WordWrap)
                        .height +
                    20;
            sec.footerHeight = sec.footerTitle.empty()
                ? 10
                : gfx::sizeWithFont(sec.footerTitle, Font::systemFont(15), Size{textWidth, 1e5f},
                                    gfx::LineBreakMode::WordWrap)
                        .height +
                    16;
        } else {
            sec.headerHeight = sec.headerTitle.empty() ? 0 : kPlainHeaderHeight;
            sec.footerHeight = sec.footerTitle.empty() ? 0 : kPlainHeaderHeight;
        }
        if (del) {
            auto sized = [](std::optional<Float> asked, Float own) {
                return asked && *asked >= 0 && std::isfinite(*asked) ? *asked : own;
            };
            sec.headerHeight = sized(del->tableViewHeightForHeaderInSection(*this, s), sec.headerHeight);
            sec.footerHeight = sized(del->tableViewHeightForFooterInSection(*this, s), sec.footerHeight);
        }
        sec.top = y;
        y += sec.headerHeight;
        for (int r = 0; r < sec.rows; ++r) {
            Float h = del ? del->tableViewHeightForRowAtIndexPath(*this, IndexPath{s, r}) : rowHeight_;
            if (!(h >= 0) || !std::isfinite(h))
                h = rowHeight_;
            sec.rowTop.push_back(y);
            sec.rowHeight.push_back(h);
            y += h;
        }
        y += sec.footerHeight;
        sec.bottom = y;
        sections_.push_back(std::move(sec));
    }
    inDataSource_ = false;
    if (tableFooterView_)
        y += tableFooterView_->bounds().height();
    setContentSize(Size{bounds().width(), y});
    // Selections of rows that no longer exist go.
    for (auto it = selected_.begin(); it != selected_.end();)
        it = validIndexPath(*it) ? std::next(it) : selected_.erase(it);
}

void TableView::rebuildSectionViews()
{
    for (auto& v : headerViews_)
        if (v)
            v->removeFromSuperview();
    for (auto& v : footerViews_)
        if (v)
            v->removeFromSuperview();
    headerViews_.assign(sections_.size(), nullptr);
    footerViews_.assign(sections_.size(), nullptr);
    const bool grouped = style_ == TableViewStyle::Grouped;
    auto make = [&](const std::string& text, bool header) {
        auto label = std::make_shared<Label>(Rect());
        label->setText(text);
        if (grouped) {
            label->setBackgroundColor(Color::clear());
            label->setNumberOfLines(0);
            label->setLineBreakMode(LineBreakMode::WordWrap);
            label->setFont(header ? Font::boldSystemFont(17) : Font::systemFont(15));
            label->setTextColor(Color::rgba(0.30f, 0.34f, 0.42f, 1));
            label->setTextAlignment(header ? TextAlignment::Left : TextAlignment::Center);
        } else {
            label->setBackgroundColor(Color::rgba(0.55f, 0.60f, 0.66f, 0.9f));
            label->setFont(Font::boldSystemFont(18));
            label->setTextColor(Color::white());
        }
        addSubview(label);
        return label;
    };
    for (size_t s = 0; s < sections_.size(); ++s) {
        if (!sections_[s].headerTitle.empty())
            headerViews_[s] = make(sections_[s].headerTitle, true);
        if (!sections_[s].footerTitle.empty())
            footerViews_[s] = make(sections_[s].footerTitle, false);
    }
    layoutSectionViews();
}

void TableView::layoutSectionViews()
{
    const Float w = bounds().width();
    const Float m = sideMargin();
    const bool grouped = style_ == TableViewStyle::Grouped;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        if (auto& h = headerViews_[s])
            h->setFrame(grouped ? Rect(m + 10, sec.top + 10, w - 2 * m - 20, std::max<Float>(0, sec.headerHeight - 14))
                                : Rect(0, sec.top, w, sec.headerHeight));
        if (auto& f = footerViews_[s]) {
            const Float top = sec.bottom - sec.footerHeight;
            f->setFrame(grouped ? Rect(m + 10, top + 6, w - 2 * m - 20, std::max<Float>(0, sec.footerHeight - 10))
                                : Rect(0, top, w, sec.footerHeight));
        }
        for (auto* v : {headerViews_[s].get(), footerViews_[s].get()})
            if (v)
                bringSubviewToFront(v);
    }
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame(Rect(0, 0, w, f.height()));
    }
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        const Float top =
            sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->bounds().height() : 0) : sections_.back().bottom;
        tableFooterView_->setFrame(Rect(0, top, w, f.height()));
    }
}

bool TableView::validIndexPath(const IndexPath& ip) const
{
    return ip.section >= 0 && ip.section < int(sections_.size()) && ip.row >= 0 &&
        ip.row < sections_[size_t(ip.section)].rows;
}

Rect TableView::rowRect(const IndexPath& ip) const
{
    if (!validIndexPath(ip))
        return Rect::zero();
    const Section& sec = sections_[size_t(ip.section)];
    const Float m = sideMargin();
    return Rect(m, sec.rowTop[size_t(ip.row)], bounds().width() - 2 * m, sec.rowHeight[size_t(ip.row)]);
}

int TableView::numberOfSections()
{
    ensureGeometry();
    return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section)
{
    ensureGeometry();
    if (section < 0 || section >= int(sections_.size()))
        return 0;
    return sections_[size_t(section)].rows;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath)
{
    ensureGeometry();
    return rowRect(indexPath);
}

Rect TableView::rectForSection(int section)
{
    ensureGeometry();
    if (section < 0 || section >= int(sections_.size()))
        return Rect::zero();
    const Section& sec = sections_[size_t(section)];
    return Rect(0, sec.top, bounds().width(), sec.bottom - sec.top);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p)
{
    ensureGeometry();
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        if (p.y < sec.top || p.y >= sec.bottom)
            continue;
        auto it = std::upper_bound(sec.rowTop.begin(), sec.rowTop.end(), p.y);
        if (it == sec.rowTop.begin())
            return std::nullopt;
        const size_t r = size_t(it - sec.rowTop.begin()) - 1;
        if (p.y < sec.rowTop[r] + sec.rowHeight[r])
            return IndexPath{int(s), int(r)};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell)
{
    for (auto& [ip, c] : visible_)
        if (c.get() == cell)
            return ip;
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath)
{
    ensureGeometry();
    tile();
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    ensureGeometry();
    tile();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, c] : visible_)
        out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    ensureGeometry();
    tile();
    std::vector<IndexPath> out;
    for (auto& [ip, c] : visible_)
        out.push_back(ip);
    return out;
}

// ---- cells

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto it = reusePool_.find(identifier);
    if (it == reusePool_.end() || it->second.empty())
        return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell)
{
    if (!cell)
        return;
    if (highlighted_.lock() == cell)
        highlighted_.reset();
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) {
        auto& pool = reusePool_[cell->reuseIdentifier()];
        if (std::find(pool.begin(), pool.end(), cell) == pool.end())
            pool.push_back(cell);
    }
}

void TableView::configureCellEditing(TableViewCell& cell, const IndexPath& ip)
{
    auto ds = dataSource();
    auto del = delegate();
    TableViewCellEditingStyle style = TableViewCellEditingStyle::None;
    bool canMove = false, indent = true;
    if (editing_ && ds && ds->tableViewCanEditRowAtIndexPath(*this, ip)) {
        style = del ? del->tableViewEditingStyleForRowAtIndexPath(*this, ip) : TableViewCellEditingStyle::Delete;
        canMove = ds->tableViewCanMoveRowAtIndexPath(*this, ip);
        indent = del ? del->tableViewShouldIndentWhileEditingRowAtIndexPath(*this, ip) : true;
    }
    cell.configureEditing(style, canMove, indent);
    auto weakTable = weakSelf<TableView>();
    auto weakCell = cell.weakSelf<TableViewCell>();
    cell.setEditingControlTap([weakTable, weakCell] {
        auto table = weakTable.lock();
        auto c = weakCell.lock();
        if (!table || !c)
            return;
        auto at = table->indexPathForCell(c.get());
        if (!at)
            return;
        if (c->editingStyle() == TableViewCellEditingStyle::Insert) {
            if (auto ds2 = table->dataSource())
                ds2->tableViewCommitEditingStyle(*table, TableViewCellEditingStyle::Insert, *at);
            return;
        }
        if (c->showingDeleteConfirmation())
            table->hideConfirmation();
        else
            table->showConfirmation(c, *at, false);
    });
}

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& ip)
{
    auto ds = dataSource();
    std::shared_ptr<TableViewCell> cell;
    if (ds)
        cell = ds->tableViewCellForRowAtIndexPath(*this, ip);
    if (!cell) {
        // The platform stops the program here; an empty row is kinder.
        fnd::log("tableView:cellForRowAtIndexPath: gave no cell for row " + ip.description());
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, std::string());
    }
    cell->setFrame(rowRect(ip));
    cell->setSeparator(separatorColor_, separatorStyle_ != TableViewCellSeparatorStyle::None);
    configureCellEditing(*cell, ip);
    cell->setEditing(editing_, false);
    cell->setSelected(selected_.count(ip) > 0, false);
    insertSubview(cell, 0);
    if (auto del = delegate())
        del->tableViewWillDisplayCell(*this, *cell, ip);
    return cell;
}

void TableView::tile()
{
    if (needsReload_ || inDataSource_)
        return;
    const Rect b = bounds();
    // Cells that left the screen go back to the pool (not the one being dragged).
    for (auto it = visible_.begin(); it != visible_.end();) {
        const Rect r = rowRect(it->first);
        const bool shown = validIndexPath(it->first) && r.origin.y < b.maxY() && r.maxY() > b.minY();
        if (!shown && it->second != reorderCell_ && it->second.get() != confirming_.lock().get()) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    inDataSource_ = true;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        if (sec.bottom <= b.minY() || sec.top >= b.maxY())
            continue;
        auto first = std::upper_bound(sec.rowTop.begin(), sec.rowTop.end(), b.minY());
        size_t r = first == sec.rowTop.begin() ? 0 : size_t(first - sec.rowTop.begin()) - 1;
        for (; r < size_t(sec.rows) && sec.rowTop[r] < b.maxY(); ++r) {
            if (sec.rowTop[r] + sec.rowHeight[r] <= b.minY())
                continue;
            const IndexPath ip{int(s), int(r)};
            if (!visible_.count(ip))
                visible_[ip] = makeCell(ip);
        }
    }
    inDataSource_ = false;
}

void TableView::relayoutCells(bool animated)
{
    animated = animated && Animator::instance().enabled();
    std::vector<std::pair<std::shared_ptr<TableViewCell>, Rect>> moves;
    for (auto& [ip, cell] : visible_)
        if (cell != reorderCell_)
            moves.push_back({cell, rowRect(ip)});
    if (animated)
        View::animate(kRowAnimationDuration, [&] {
            for (auto& [cell, r] : moves)
                cell->setFrame(r);
        });
    else
        for (auto& [cell, r] : moves)
            cell->setFrame(r);
}

void TableView::layoutSubviews()
{
    const bool widthChanged = contentSize().width != bounds().width();
    if (widthChanged && !needsReload_ && !sections_.empty()) {
        computeGeometry();
        relayoutCells(false);
    }
    ensureGeometry();
    layoutSectionViews();
    tile();
}

void TableView::didScroll()
{
    if (!needsReload_)
        tile();
}

// ---- updates

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation /*animation*/)
{
    ensureGeometry();
    computeGeometry();
    for (const IndexPath& ip : indexPaths) {
        auto it = visible_.find(ip);
        if (it == visible_.end())
            continue;
        enqueue(it->second);
        visible_.erase(it);
    }
    relayoutCells(false);
    tile();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    if (needsReload_) {
        ensureGeometry();
        return;
    }
    hideConfirmation();
    std::vector<int> oldCounts;
    for (auto& s : sections_)
        oldCounts.push_back(s.rows);
    std::set<IndexPath> gone(indexPaths.begin(), indexPaths.end());
    std::vector<int> removedPerSection(oldCounts.size(), 0);
    for (auto& ip : gone) {
        if (ip.section < 0 || ip.section >= int(oldCounts.size()) || ip.row < 0 ||
            ip.row >= oldCounts[size_t(ip.section)]) {
            fnd::log("deleteRowsAtIndexPaths: no row " + ip.description() + "; the table reloads instead");
            reloadData();
            return;
        }
        ++removedPerSection[size_t(ip.section)];
    }
    const Float oldOffsetY = contentOffset().y;
    computeGeometry();
    bool consistent = sections_.size() == oldCounts.size();
    for (size_t s = 0; consistent && s < sections_.size(); ++s)
        consistent = sections_[s].rows == oldCounts[s] - removedPerSection[s];
    if (!consistent) {
        // The data source's counts do not match the change: show what it has now.
        fnd::log("deleteRowsAtIndexPaths: the data source's row counts do not match the deletion; the table reloads");
        reloadData();
        return;
    }
    auto shift = [&](const IndexPath& ip) {
        int before = 0;
        for (auto& g : gone)
            if (g.section == ip.section && g.row < ip.row)
                ++before;
        return IndexPath{ip.section, ip.row - before};
    };
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    std::vector<std::shared_ptr<TableViewCell>> leaving;
    for (auto& [ip, cell] : visible_) {
        if (gone.count(ip))
            leaving.push_back(cell);
        else
            moved[shift(ip)] = cell;
    }
    visible_ = std::move(moved);
    std::set<IndexPath> sel;
    for (auto& ip : selected_)
        if (!gone.count(ip))
            sel.insert(shift(ip));
    selected_ = std::move(sel);
    setContentOffset(clampedOffset(Point{contentOffset().x, oldOffsetY}));

    const bool animated = animation != TableViewRowAnimation::None && Animator::instance().enabled();
    auto weak = weakSelf<TableView>();
    for (auto& cell : leaving) {
        if (!animated) {
            enqueue(cell);
            continue;
        }
        sendSubviewToBack(cell.get());
        View::animate(
            kRowAnimationDuration,
            [&] {
                Rect f = cell->frame();
                switch (animation) {
                case TableViewRowAnimation::Top: f.origin.y -= f.size.height; break;
                case TableViewRowAnimation::Bottom: f.origin.y += f.size.height; break;
                case TableViewRowAnimation::Left: f.origin.x -= f.size.width; break;
                case TableViewRowAnimation::Right: f.origin.x += f.size.width; break;
                default: break;
                }
                cell->setFrame(f);
                cell->setAlpha(0);
            },
            [weak, cell](bool) {
                cell->setAlpha(1);
                if (auto self = weak.lock())
                    self->enqueue(cell);
                else
                    cell->removeFromSuperview();
            });
    }
    relayoutCells(animated);
    layoutSectionViews();
    tile();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    if (needsReload_) {
        ensureGeometry();
        return;
    }
    hideConfirmation();
    std::vector<int> oldCounts;
    for (auto& s : sections_)
        oldCounts.push_back(s.rows);
    std::set<IndexPath> added(indexPaths.begin(), indexPaths.end());
    std::vector<int> addedPerSection(oldCounts.size(), 0);
    for (auto& ip : added) {
        if (ip.section < 0 || ip.section >= int(oldCounts.size())) {
            fnd::log("insertRowsAtIndexPaths: no section " + std::to_string(ip.section) + "; the table reloads");
            reloadData();
            return;
        }
        ++addedPerSection[size_t(ip.section)];
    }
    computeGeometry();
    bool consistent = sections_.size() == oldCounts.size();
    for (size_t s = 0; consistent && s < sections_.size(); ++s)
        consistent = sections_[s].rows == oldCounts[s] + addedPerSection[s];
    if (!consistent) {
        fnd::log("insertRowsAtIndexPaths: the data source's row counts do not match the insertion; the table reloads");
        reloadData();
        return;
    }
    // An old row moves down by the number of new rows at or above its new place.
    auto shift = [&](const IndexPath& ip) {
        IndexPath out = ip;
        for (auto& a : added)
            if (a.section == ip.section && a.row <= out.row)
                ++out.row;
        return out;
    };
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (auto& [ip, cell] : visible_)
        moved[shift(ip)] = cell;
    visible_ = std::move(moved);
    std::set<IndexPath> sel;
    for (auto& ip : selected_)
        sel.insert(shift(ip));
    selected_ = std::move(sel);
    const bool animated = animation != TableViewRowAnimation::None && Animator::instance().enabled();
    relayoutCells(animated);
    layoutSectionViews();
    tile();
    if (animated)
        for (auto& ip : added)
            if (auto it = visible_.find(ip); it != visible_.end()) {
                auto cell = it->second;
                cell->setAlpha(0);
                View::animate(kRowAnimationDuration, [cell] { cell->setAlpha(1); });
            }
}

// ---- selection

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (selected_.empty())
        return std::nullopt;
    return *selected_.begin();
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                                     TableViewScrollPosition position)
{
    ensureGeometry();
    for (auto& ip : std::set(selected_)) {
        if (indexPath && ip == *indexPath)
            continue;
        selected_.erase(ip);
        if (auto it = visible_.find(ip); it != visible_.end())
            it->second->setSelected(false, animated);
    }
    if (!indexPath || !validIndexPath(*indexPath))
        return;
    selected_.insert(*indexPath);
    if (auto it = visible_.find(*indexPath); it != visible_.end() && !it->second->isSelected())
        it->second->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    selected_.erase(indexPath);
    if (auto it = visible_.find(indexPath); it != visible_.end())
        it->second->setSelected(false, animated);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated)
{
    ensureGeometry();
    if (!validIndexPath(indexPath)) {
        fnd::log("scrollToRowAtIndexPath: no row " + indexPath.description());
        return;
    }
    const Rect r = rowRect(indexPath);
    const Rect b = bounds();
    Point o = b.origin;
    switch (position) {
    case TableViewScrollPosition::None: scrollRectToVisible(r, animated); return;
    case TableViewScrollPosition::Top: o.y = r.minY(); break;
    case TableViewScrollPosition::Middle: o.y = r.midY() - b.height() / 2; break;
    case TableViewScrollPosition::Bottom: o.y = r.maxY() - b.height(); break;
    }
    setContentOffset(clampedOffset(o), animated);
    if (!animated)
        tile();
}

void TableView::clearHighlight()
{
    if (auto h = highlighted_.lock())
        h->setHighlighted(false, false);
    highlighted_.reset();
}

void TableView::selectFromTap(const IndexPath& ip)
{
    auto keep = weak_from_this().lock();
    auto del = delegate();
    std::optional<IndexPath> target = ip;
    if (del)
        target = del->tableViewWillSelectRowAtIndexPath(*this, ip);
    clearHighlight();
    if (!target || !validIndexPath(*target))
        return;
    // One row at a time: the one selected before is deselected first.
    for (auto& old : std::set(selected_)) {
        if (old == *target)
            continue;
        std::optional<IndexPath> d = old;
        if (del)
            d = del->tableViewWillDeselectRowAtIndexPath(*this, old);
        if (!d)
            continue;
        deselectRowAtIndexPath(*d, false);
        if (del)
            del->tableViewDidDeselectRowAtIndexPath(*this, *d);
    }
    selected_.insert(*target);
    if (auto it = visible_.find(*target); it != visible_.end())
        it->second->setSelected(true, false);
    if (del)
        del->tableViewDidSelectRowAtIndexPath(*this, *target);
}

// ---- editing

void TableView::setEditing(bool editing, bool animated)
{
    hideConfirmation();
    if (editing_ == editing)
        return;
    editing_ = editing;
    ensureGeometry();
    tile();
    for (auto& [ip, cell] : visible_) {
        configureCellEditing(*cell, ip);
        cell->setEditing(editing, animated);
    }
}

void TableView::showConfirmation(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip, bool swipe)
{
    hideConfirmation();
    auto del = delegate();
    if (swipe && del)
        del->tableViewWillBeginEditingRowAtIndexPath(*this, ip);
    const std::string title =
        del ? del->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, ip) : std::string("Delete");
    auto weak = weakSelf<TableView>();
    const TableViewCell* raw = cell.get();
    if (swipe) {
        // A swipe shows the delete button on a row outside editing mode.
        cell->configureEditing(TableViewCellEditingStyle::Delete, false, false);
    }
    cell->showDeleteConfirmation(title, [weak, raw] {
        if (auto self = weak.lock())
            self->commitDelete(raw);
    });
    confirming_ = cell;
    confirmingBySwipe_ = swipe;
}

void TableView::hideConfirmation()
{
    auto cell = confirming_.lock();
    confirming_.reset();
    if (!cell)
        return;
    cell->hideDeleteConfirmation();
    if (confirmingBySwipe_) {
        confirmingBySwipe_ = false;
        if (auto ip = indexPathForCell(cell.get())) {
            configureCellEditing(*cell, *ip);
            if (auto del = delegate())
                del->tableViewDidEndEditingRowAtIndexPath(*this, *ip);
        }
    }
}

void TableView::commitDelete(const TableViewCell* cell)
{
    auto ip = indexPathForCell(cell);
    auto keep = weak_from_this().lock();
    const bool swipe = confirmingBySwipe_;
    confirmingBySwipe_ = false;
    if (auto c = confirming_.lock())
        c->hideDeleteConfirmation();
    confirming_.reset();
    if (!ip)
        return;
    if (auto ds = dataSource())
        ds->tableViewCommitEditingStyle(*this, TableViewCellEditingStyle::Delete, *ip);
    if (swipe)
        if (auto del = delegate())
            del->tableViewDidEndEditingRowAtIndexPath(*this, *ip);
}

// ---- touches

bool TableView::touchBeganHook(Point p, const Touch& touch, const Event& /*event*/)
{
    // A touch anywhere but on the delete button closes it (and does nothing else).
    if (confirming_.lock()) {
        hideConfirmation();
        return true;
    }
    if (editing_) {
        for (auto& [ip, cell] : visible_) {
            View* control = cell->reorderControl();
            if (control && touch.view() && touch.view()->isDescendantOfView(control)) {
                reorderCell_ = cell;
                reorderFrom_ = ip;
                reorderGrab_ = p.y - cell->center().y;
                bringSubviewToFront(cell.get());
                cell->setAlpha(0.85f);
                return true;
            }
        }
    }
    const bool selectable = editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
    if (selectable)
        if (auto ip = indexPathForRowAtPoint(p))
            if (auto it = visible_.find(*ip); it != visible_.end()) {
                it->second->setHighlighted(true, false);
                highlighted_ = it->second;
            }
    return false;
}

void TableView::touchMovedHook(Point p, const Touch& /*touch*/, const Event& /*event*/)
{
    if (!reorderCell_)
        return;
    const Float lo = reorderCell_->bounds().height() / 2;
    const Float hi = std::max(lo, contentSize().height - reorderCell_->bounds().height() / 2);
    Point c = reorderCell_->center();
    c.y = std::clamp(p.y - reorderGrab_, lo, hi);
    reorderCell_->setCenter(c);
}

void TableView::touchEndedHook(Point /*p*/, const Touch& /*touch*/, const Event& /*event*/, bool cancelled)
{
    if (reorderCell_)
        finishReorder(cancelled);
}

void TableView::finishReorder(bool cancelled)
{
    auto cell = reorderCell_;
    reorderCell_.reset();
    cell->setAlpha(1);
    const IndexPath from = reorderFrom_;
    IndexPath to = from;
    if (!cancelled) {
        // The row whose place the dragged row's centre is over, the last row
        // of the section when it is past the end.
        const Float y = cell->center().y;
        for (size_t s = 0; s < sections_.size(); ++s) {
            const Section& sec = sections_[s];
            if (y < sec.top || y >= sec.bottom || sec.rows == 0)
                continue;
            int r = 0;
            while (r + 1 < sec.rows && y >= sec.rowTop[size_t(r) + 1])
                ++r;
            to = IndexPath{int(s), r};
        }
        if (auto del = delegate())
            to = del->tableViewTargetIndexPathForMoveFromRowAtIndexPath(*this, from, to);
        if (!validIndexPath(to) && !(to.section == from.section))
            to = from;
        if (to.section != from.section && (to.section < 0 || to.section >= int(sections_.size())))
            to = from;
    }
    if (to != from) {
        // Every other visible row moves to its place after the move.
        std::map<IndexPath, std::shared_ptr<TableViewCell>> remapped;
        auto map = [&](IndexPath ip) {
            if (ip.section == from.section && ip.row > from.row)
                --ip.row;
            if (ip.section == to.section && ip.row >= to.row)
                ++ip.row;
            return ip;
        };
        for (auto& [ip, c] : visible_)
            if (c != cell)
                remapped[map(ip)] = c;
        remapped[to] = cell;
        visible_ = std::move(remapped);
        std::set<IndexPath> sel;
        for (auto& ip : selected_)
            sel.insert(ip == from ? to : map(ip));
        selected_ = std::move(sel);
        if (auto ds = dataSource())
            ds->tableViewMoveRowAtIndexPath(*this, from, to);
        computeGeometry();
    }
    relayoutCells(true);
    if (auto it = visible_.find(to); it != visible_.end())
        View::animate(kRowAnimationDuration, [&] { it->second->setFrame(rowRect(to)); });
    tile();
}

void TableView::dragBegan() { clearHighlight(); }

bool TableView::claimDrag(Point start, Point now)
{
    const Float dx = now.x - start.x, dy = now.y - start.y;
    if (editing_ || std::fabs(dx) < kDragThreshold || std::fabs(dx) < 2 * std::fabs(dy))
        return false;
    auto ds = dataSource();
    if (!ds || !ds->respondsToCommitEditingStyle())
        return false;
    const Point o = contentOffset();
    auto ip = indexPathForRowAtPoint(Point{start.x + o.x, start.y + o.y});
    if (!ip)
        return false;
    auto it = visible_.find(*ip);
    if (it == visible_.end() || !ds->tableViewCanEditRowAtIndexPath(*this, *ip))
        return false;
    auto del = delegate();
    const auto style =
        del ? del->tableViewEditingStyleForRowAtIndexPath(*this, *ip) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete)
        return false;
    showConfirmation(it->second, *ip, true);
    return true;
}

void TableView::tapped(Point p, const Touch& /*touch*/, const Event& /*event*/)
{
    const bool selectable = editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
    auto ip = indexPathForRowAtPoint(p);
    if (!selectable || !ip) {
        clearHighlight();
        return;
    }
    selectFromTap(*ip);
}

}  // namespace ui
