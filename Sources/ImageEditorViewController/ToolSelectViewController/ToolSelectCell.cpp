#include "ImageEditorViewController/ToolSelectViewController/ToolSelectCell.h"

#include "graphics/ImageContext.h"
#include "graphics/Text.h"

namespace {
// Every cell draws with the same font, made once.
const gfx::Font& cellFont()
{
    static const gfx::Font font = gfx::Font::boldSystemFont(18);
    return font;
}
}  // namespace

void ToolSelectCell::setCell_text(std::string text)
{
    cell_text_ = std::move(text);
    setNeedsDisplay();
}

void ToolSelectCell::setCell_image(gfx::ImageRef image)
{
    cell_image_ = std::move(image);
    setNeedsDisplay();
}

void ToolSelectCell::setSelected(bool selected, bool animated)
{
    ABTableViewCell::setSelected(selected, animated);
    setNeedsDisplay();
}

void ToolSelectCell::drawContentView(const gfx::Rect& /*rect*/)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    const gfx::Rect b = bounds();
    const gfx::Rect textRect = gfx::Rect(20, 0, b.width() - 40, b.height()).insetBy(5, 5);
    context->setFillColor(textLabel()->textColor());
    const gfx::Size size = gfx::sizeWithFont(cell_text_, cellFont(), textRect.size, gfx::LineBreakMode::WordWrap);
    gfx::drawString(cell_text_, gfx::Rect(textRect.minX(), b.height() / 2 - size.height / 2, size.width, size.height),
                    cellFont(), gfx::LineBreakMode::WordWrap);
    if (cell_image_) {
        // Centred on x = 10 and on the cell's middle, halves in whole points.
        const int w = cell_image_->pixelWidth(), h = cell_image_->pixelHeight();
        cell_image_->drawInContext(*context, gfx::Rect(10 - w / 2, int(b.height()) / 2 - h / 2, w, h));
    }
}
