#include "postcard/views/PCTextField.h"

#include "postcard/views/PCPlaceholderDrawing.h"

void PCTextField::drawPlaceholderInRect(const ui::Rect& rect)
{
    PCDrawPlaceholder(placeholder(), rect, ui::Font::systemFont(16), ui::Color::gray(2 / 3.0f), textAlignment());
}
