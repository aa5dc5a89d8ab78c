#include "ImageEditorViewController/ToolSelectViewController/ABTableViewCell.h"

void ABTableViewCellView::drawRect(const gfx::Rect& rect)
{
    if (auto* cell = dynamic_cast<ABTableViewCell*>(superview()))
        cell->drawContentView(rect);
}

ABTableViewCell::ABTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), contentView_(std::make_shared<ABTableViewCellView>())
{
    contentView_->setOpaque(false);
    contentView_->setBackgroundColor(gfx::Color::clear());
    // Taps belong to the table's row.
    contentView_->setUserInteractionEnabled(false);
    addSubview(contentView_);
    // One point less than the cell, so that the separator line stays visible.
    // The cell owns the handler, so `this` outlives it.
    setFrameSizeChangeHandler([this](gfx::Size) {
        const gfx::Rect b = bounds();
        contentView_->setFrame(gfx::Rect(b.minX(), b.minY(), b.width(), b.height() - 1));
    });
}

void ABTableViewCell::drawContentView(const gfx::Rect& /*rect*/) {}

void ABTableViewCell::setNeedsDisplay()
{
    ui::TableViewCell::setNeedsDisplay();
    contentView_->setNeedsDisplay();
}
