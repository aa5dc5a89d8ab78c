#pragma once

#include "ImageEditorViewController/ToolSelectViewController/ABTableViewCell.h"

#include "graphics/Image.h"

#include <string>

// A row of the tool picker: the entry's name, and an optional image at the
// left, drawn in one view.
class ToolSelectCell : public ABTableViewCell {
public:
    using ABTableViewCell::ABTableViewCell;

    const std::string& cell_text() const { return cell_text_; }
    void setCell_text(std::string text);
    const gfx::ImageRef& cell_image() const { return cell_image_; }
    void setCell_image(gfx::ImageRef image);

    using ui::TableViewCell::setSelected;
    void setSelected(bool selected, bool animated) override;
    void drawContentView(const gfx::Rect& rect) override;

private:
    std::string cell_text_;
    gfx::ImageRef cell_image_;
};
