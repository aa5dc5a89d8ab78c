#include "NumericKeyboard/VTViewsGridView.h"

#include "uikit/ImageView.h"

#include <algorithm>

namespace {

// How many whole pitches fit in a length: at least one, so that a grid
// smaller than one cell still places its views (one per row or column)
// instead of dividing by zero.
int cellsIn(gfx::Float length, gfx::Float pitch)
{
    if (!(pitch > 0))
        return 1;
    return std::max(1, int(length / pitch));
}

}  // namespace

VTViewsGridView::VTViewsGridView(const ui::Rect& frame) : View(frame) {}

void VTViewsGridView::setViews(std::vector<ui::ViewRef> views)
{
    m_arrayOfViews = std::move(views);
    setNeedsLayout();
}

void VTViewsGridView::addView(const ui::ViewRef& view)
{
    if (!view || std::find(m_arrayOfViews.begin(), m_arrayOfViews.end(), view) != m_arrayOfViews.end())
        return;
    m_arrayOfViews.push_back(view);
    setNeedsLayout();
}

void VTViewsGridView::addViews(const std::vector<ui::ViewRef>& views)
{
    for (const ui::ViewRef& view : views)
        addView(view);
}

ui::Rect VTViewsGridView::calculateRectForTheViewWithIndex(int index) const
{
    if (m_arrayOfViews.empty() || index < 0)
        return ui::Rect();
    const ui::Size grid = frame().size;
    const ui::Size cell = m_arrayOfViews.front()->frame().size;
    const gfx::Float columnPitch = gfx::Float(m_horisontalGap) + (cell.width - gfx::Float(m_widthOfTheViewCorrection));
    const gfx::Float rowPitch = gfx::Float(m_verticalGap) + (cell.height - gfx::Float(m_heightOfTheViewCorrection));
    int row = 0, column = 0;
    if (m_fillColumsFirst) {
        const int rows = cellsIn(grid.height - gfx::Float(m_verticalOffsetOfTheGrid), rowPitch);
        column = index / rows;
        row = index % rows;
    } else {
        const int columns = cellsIn(grid.width, columnPitch);
        row = index / columns;
        column = index % columns;
    }
    return ui::Rect(gfx::Float(m_horisontalGap) + gfx::Float(column) * columnPitch,
                    gfx::Float(m_verticalOffsetOfTheGrid + m_verticalGap) + gfx::Float(row) * rowPitch, cell.width,
                    cell.height);
}

ui::ViewRef VTViewsGridView::subviewWithTag(int tag) const
{
    for (const ui::ViewRef& view : subviews())
        if (view->tag() == tag)
            return view;
    return nullptr;
}

void VTViewsGridView::layoutSubviews()
{
    const ui::Size size = frame().size;
    const ui::ViewRef tagged = subviewWithTag(kBackgroundTag);
    if (m_backgroundImage) {
        auto background = std::dynamic_pointer_cast<ui::ImageView>(tagged);
        if (!background) {
            background = std::make_shared<ui::ImageView>(m_backgroundImage);
            background->setTag(kBackgroundTag);
            insertSubview(background, 0);
        }
        background->setImage(m_backgroundImage);
        background->setFrame(ui::Rect(0, 0, size.width, size.height));
    } else if (tagged) {
        tagged->removeFromSuperview();
    }

    for (size_t i = 0; i < m_arrayOfViews.size(); ++i) {
        const int tag = kFirstViewTag + int(i);
        const ui::ViewRef& view = m_arrayOfViews[i];
        if (ui::ViewRef placed = subviewWithTag(tag); placed != view) {
            if (placed) {
                placed->setTag(kReleasedViewTag);
                placed->removeFromSuperview();
            }
            view->setTag(tag);
            addSubview(view);
        }
        view->setFrame(calculateRectForTheViewWithIndex(int(i)));
    }
}
