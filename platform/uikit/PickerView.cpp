#include "uikit/PickerView.h"

#include "uikit/Animator.h"

#include "graphics/ImageContext.h"
#include "graphics/Text.h"

#include <algorithm>
#include <cmath>

namespace ui {

// One wheel: a scroll view whose offset rests on whole rows, with the row at
// the offset sitting in the middle band.
class PickerWheel : public ScrollView, public ScrollViewDelegate {
public:
    PickerWheel(PickerView* picker, int component, const Rect& frame, Float rowHeight)
        : ScrollView(frame), picker_(picker), component_(component), rowHeight_(rowHeight)
    {
        setBackgroundColor(Color::white());
        setShowsVerticalScrollIndicator(false);
        setAlwaysBounceVertical(true);
        setContentMode(ContentMode::Redraw);
    }
    Float rowHeight() const { return rowHeight_; }
    void setRows(int rows)
    {
        rows_ = rows;
        const Float pad = std::max<Float>(0, (bounds().height() - rowHeight_) / 2);
        setContentInset(EdgeInsets{pad, 0, pad, 0});
        setContentSize(Size{bounds().width(), rowHeight_ * Float(rows)});
        setNeedsDisplay();
    }
    Point offsetForRow(int row) const { return Point{0, Float(row) * rowHeight_ - contentInset().top}; }
    int rowAtOffset() const
    {
        if (rows_ <= 0)
            return -1;
        const int r = int(std::lround((contentOffset().y + contentInset().top) / rowHeight_));
        return std::clamp(r, 0, rows_ - 1);
    }
    void drawRect(const Rect& /*rect*/) override
    {
        gfx::BitmapContext* ctx = gfx::currentContext();
        if (!ctx)
            return;
        auto del = picker_->delegate();
        const Rect b = bounds();
        const Font font = Font::boldSystemFont(20);
        const int first = std::max(0, int(std::floor(b.minY() / rowHeight_)));
        const int last = std::min(rows_ - 1, int(std::floor(b.maxY() / rowHeight_)));
        for (int r = first; r <= last; ++r) {
            const std::string title = del ? del->pickerViewTitleForRow(*picker_, r, component_) : std::to_string(r);
            const Rect row(b.minX() + 8, Float(r) * rowHeight_, b.width() - 16, rowHeight_);
            ctx->setFillColor(Color::black());
            gfx::drawText(
                *ctx, title,
                Rect(row.minX(), std::round(row.midY() - font.lineHeight() / 2), row.width(), font.lineHeight()), font,
                gfx::LineBreakMode::TailTruncation, gfx::TextAlignment::Left);
        }
    }

    // ScrollViewDelegate: the wheel settles on a row.
    void scrollViewDidScroll(ScrollView&) override { setNeedsDisplay(); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        if (!decelerate)
            snap();
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { snap(); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override
    {
        if (!programmatic_)
            picker_->wheelSettled(component_, true);
        programmatic_ = false;
    }
    bool programmatic_ = false;

    // A wheel turn moves the wheel one row and chooses it, as a finger's
    // turn that settles there does.
    bool scrollWheel(const ScrollWheel& wheel) override
    {
        if (wheel.isZoom() || wheel.y == 0 || rows_ <= 0)
            return false;
        const int r = std::clamp(rowAtOffset() + (wheel.y > 0 ? 1 : -1), 0, rows_ - 1);
        if (offsetForRow(r) == contentOffset())
            return false;
        stopMotion();
        setContentOffset(offsetForRow(r));
        picker_->wheelSettled(component_, true);
        return true;
    }

protected:
    Point restingOffset(Point projected, Point /*velocity*/) const override
    {
        const Float r = std::round((projected.y + contentInset().top) / rowHeight_);
        return Point{0, r * rowHeight_ - contentInset().top};
    }
    void tapped(Point p, const Touch& /*touch*/, const Event& /*event*/) override
    {
        if (rows_ <= 0)
            return;
        // A tap on a row above or below the band turns the wheel to it.
        const int r = std::clamp(int(std::floor(p.y / rowHeight_)), 0, rows_ - 1);
        programmatic_ = false;
        if (offsetForRow(r) == contentOffset())
            picker_->wheelSettled(component_, true);
        else
            setContentOffset(offsetForRow(r), true);
    }

private:
    void snap()
    {
        const int r = rowAtOffset();
        if (r < 0)
            return;
        if (offsetForRow(r) == contentOffset()) {
            picker_->wheelSettled(component_, true);
        } else {
            programmatic_ = false;
            setContentOffset(offsetForRow(r), true);
        }
    }

    PickerView* picker_;  // the picker owns its wheels and goes after them
    int component_;
    Float rowHeight_;
    int rows_ = 0;
};

PickerView::PickerView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Color::gray(0.25f));
    setClipsToBounds(true);
}

PickerView::~PickerView() = default;

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> d)
{
    dataSource_ = std::move(d);
    reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> d)
{
    delegate_ = std::move(d);
    reloadAllComponents();
}

void PickerView::setShowsSelectionIndicator(bool on)
{
    showsSelectionIndicator_ = on;
    setNeedsLayout();
}

void PickerView::reloadAllComponents()
{
    needsBuild_ = true;
    setNeedsLayout();
}

void PickerView::reloadComponent(int component)
{
    if (needsBuild_) {
        build();
        return;
    }
    if (component < 0 || component >= int(wheels_.size()))
        return;
    auto ds = dataSource();
    rows_[size_t(component)] = ds ? std::max(0, ds->pickerViewNumberOfRowsInComponent(*this, component)) : 0;
    auto* wheel = static_cast<PickerWheel*>(wheels_[size_t(component)].get());
    wheel->setRows(rows_[size_t(component)]);
    int& sel = selected_[size_t(component)];
    sel = rows_[size_t(component)] == 0 ? -1 : std::clamp(sel, 0, rows_[size_t(component)] - 1);
    if (sel >= 0)
        wheel->setContentOffset(wheel->offsetForRow(sel));
}

void PickerView::build()
{
    needsBuild_ = false;
    for (auto& w : wheels_)
        w->removeFromSuperview();
    std::vector<int> oldSelected = selected_;
    wheels_.clear();
    rows_.clear();
    selected_.clear();
    rowHeights_.clear();
    auto ds = dataSource();
    auto del = delegate();
    const int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
    const Rect b = bounds();
    std::vector<Float> widths(size_t(n), 0);
    Float fixed = 0;
    int shared = 0;
    for (int c = 0; c < n; ++c) {
        widths[size_t(c)] = del ? std::max<Float>(0, del->pickerViewWidthForComponent(*this, c)) : 0;
        if (widths[size_t(c)] > 0)
            fixed += widths[size_t(c)];
        else
            ++shared;
    }
    const Float gap = 4;
    const Float spare = std::max<Float>(0, b.width() - 2 * 10 - fixed - gap * Float(std::max(0, n - 1)));
    Float x = 10;
    for (int c = 0; c < n; ++c) {
        const Float w = widths[size_t(c)] > 0 ? widths[size_t(c)] : spare / Float(std::max(1, shared));
        Float h = del ? del->pickerViewRowHeightForComponent(*this, c) : 44;
        if (!(h > 0) || !std::isfinite(h))
            h = 44;
        auto wheel = std::make_shared<PickerWheel>(this, c, Rect(x, 0, w, b.height()), h);
        wheel->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(wheel));
        const int rows = ds ? std::max(0, ds->pickerViewNumberOfRowsInComponent(*this, c)) : 0;
        wheel->setRows(rows);
        int sel = c < int(oldSelected.size()) ? oldSelected[size_t(c)] : 0;
        sel = rows == 0 ? -1 : std::clamp(sel, 0, rows - 1);
        if (sel >= 0)
            wheel->setContentOffset(wheel->offsetForRow(sel));
        addSubview(wheel);
        wheels_.push_back(wheel);
        rows_.push_back(rows);
        selected_.push_back(sel);
        rowHeights_.push_back(h);
        x += w + gap;
    }
    if (indicator_)
        bringSubviewToFront(indicator_.get());
}

void PickerView::layoutSubviews()
{
    // Wheels built for another height centre their rows away from the
    // indicator: a picker resized since (a popover's content area under its
    // bar) is built again, keeping its choices.
    if (!wheels_.empty() && wheels_.front()->frame().height() != bounds().height())
        needsBuild_ = true;
    if (needsBuild_)
        build();
    if (showsSelectionIndicator_ && !wheels_.empty()) {
        if (!indicator_) {
            indicator_ = std::make_shared<View>(Rect());
            indicator_->setBackgroundColor(Color::rgba(0.45f, 0.55f, 0.85f, 0.25f));
            indicator_->setUserInteractionEnabled(false);
            addSubview(indicator_);
        }
        const Float h = rowHeights_.front();
        indicator_->setFrame(Rect(0, std::round(bounds().midY() - h / 2), bounds().width(), h));
        indicator_->setHidden(false);
        bringSubviewToFront(indicator_.get());
    } else if (indicator_) {
        indicator_->setHidden(true);
    }
}

int PickerView::numberOfComponents()
{
    if (needsBuild_)
        build();
    return int(wheels_.size());
}

int PickerView::numberOfRowsInComponent(int component)
{
    if (needsBuild_)
        build();
    return component >= 0 && component < int(rows_.size()) ? rows_[size_t(component)] : 0;
}

ScrollView* PickerView::wheelForComponent(int component)
{
    if (needsBuild_)
        build();
    return component >= 0 && component < int(wheels_.size()) ? wheels_[size_t(component)].get() : nullptr;
}

int PickerView::selectedRowInComponent(int component)
{
    if (needsBuild_)
        build();
    return component >= 0 && component < int(selected_.size()) ? selected_[size_t(component)] : -1;
}

void PickerView::selectRow(int row, int component, bool animated)
{
    if (needsBuild_)
        build();
    if (component < 0 || component >= int(wheels_.size()) || row < 0 || row >= rows_[size_t(component)])
        return;
    selected_[size_t(component)] = row;
    auto* wheel = static_cast<PickerWheel*>(wheels_[size_t(component)].get());
    wheel->programmatic_ = animated && Animator::instance().enabled();
    wheel->setContentOffset(wheel->offsetForRow(row), animated);
}

void PickerView::wheelSettled(int component, bool byUser)
{
    if (component < 0 || component >= int(wheels_.size()))
        return;
    auto* wheel = static_cast<PickerWheel*>(wheels_[size_t(component)].get());
    const int row = wheel->rowAtOffset();
    if (row < 0)
        return;
    selected_[size_t(component)] = row;
    if (byUser)
        if (auto d = delegate())
            d->pickerViewDidSelectRow(*this, row, component);
}

}  // namespace ui
