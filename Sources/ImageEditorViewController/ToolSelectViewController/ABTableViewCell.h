#pragma once

#include "uikit/TableViewCell.h"

#include <memory>
#include <string>

class ABTableViewCell;

// The one view that draws a whole fast cell: it hands its drawing to the cell.
class ABTableViewCellView : public ui::View {
public:
    using ui::View::View;
    void drawRect(const gfx::Rect& rect) override;
};

// A table cell that draws all of its content in one view (fewer views to
// composite while a list scrolls): subclasses override drawContentView.
class ABTableViewCell : public ui::TableViewCell {
public:
    ABTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    // The drawing view (the cell's own content view is another).
    ABTableViewCellView* drawingContentView() const { return contentView_.get(); }
    // Draws the cell's content into the current context, in the drawing
    // view's coordinates. Draws nothing here.
    virtual void drawContentView(const gfx::Rect& rect);
    // Redraws the cell and its drawing view.
    void setNeedsDisplay();

private:
    std::shared_ptr<ABTableViewCellView> contentView_;
};
