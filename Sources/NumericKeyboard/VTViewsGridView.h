#pragma once

#include "uikit/View.h"

#include "graphics/Image.h"

#include <vector>

// Places a list of equal-sized views in a grid, filled row by row or column
// by column, over an optional background picture. Every view takes the first
// one's size.
class VTViewsGridView : public ui::View {
public:
    // The tag of the background picture, and of the first placed view (the
    // others follow it in order).
    static constexpr int kBackgroundTag = 1001;
    static constexpr int kFirstViewTag = 1010;
    // Given to a view the grid lets go of.
    static constexpr int kReleasedViewTag = 33;

    explicit VTViewsGridView(const ui::Rect& frame = ui::Rect());

    const std::vector<ui::ViewRef>& arrayOfViews() const { return m_arrayOfViews; }
    // Replaces the views to arrange.
    void setViews(std::vector<ui::ViewRef> views);
    // Appends a view not yet held.
    void addView(const ui::ViewRef& view);
    void addViews(const std::vector<ui::ViewRef>& views);

    bool fillColumsFirst() const { return m_fillColumsFirst; }
    void setFillColumsFirst(bool on) { m_fillColumsFirst = on; }
    int verticalGap() const { return m_verticalGap; }
    void setVerticalGap(int gap) { m_verticalGap = gap; }
    int horisontalGap() const { return m_horisontalGap; }
    void setHorisontalGap(int gap) { m_horisontalGap = gap; }
    int verticalOffsetOfTheGrid() const { return m_verticalOffsetOfTheGrid; }
    void setVerticalOffsetOfTheGrid(int offset) { m_verticalOffsetOfTheGrid = offset; }
    const gfx::ImageRef& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const gfx::ImageRef& image) { m_backgroundImage = image; }
    // How much of each view's width (height) the pitch leaves out, for views
    // that overlap their neighbours.
    int widthOfTheViewCorrection() const { return m_widthOfTheViewCorrection; }
    void setWidthOfTheViewCorrection(int value) { m_widthOfTheViewCorrection = value; }
    int heightOfTheViewCorrection() const { return m_heightOfTheViewCorrection; }
    void setHeightOfTheViewCorrection(int value) { m_heightOfTheViewCorrection = value; }

    // The frame of the view at `index`: always at least one column and one
    // row, however small the grid.
    ui::Rect calculateRectForTheViewWithIndex(int index) const;
    void layoutSubviews() override;

private:
    // The subview (not a deeper descendant) with the tag, or null.
    ui::ViewRef subviewWithTag(int tag) const;

    std::vector<ui::ViewRef> m_arrayOfViews;
    bool m_fillColumsFirst = true;
    int m_verticalGap = 0;
    int m_horisontalGap = 0;
    int m_verticalOffsetOfTheGrid = 0;
    gfx::ImageRef m_backgroundImage;
    int m_widthOfTheViewCorrection = 0;
    int m_heightOfTheViewCorrection = 0;
};
