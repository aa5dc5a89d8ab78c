#include "postcard/views/PCPlaceholderDrawing.h"

#include "graphics/ImageContext.h"
#include "graphics/Text.h"

void PCDrawPlaceholder(const std::string& placeholder, const ui::Rect& rect, const ui::Font& font,
                       const ui::Color& colour, ui::TextAlignment alignment)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    context->setFillColor(colour);
    gfx::drawText(*context, placeholder, rect, font, gfx::LineBreakMode::TailTruncation,
                  gfx::TextAlignment(int(alignment)));
}
