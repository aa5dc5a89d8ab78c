#include "uikit/DrawnView.h"

#include "graphics/ImageContext.h"

namespace ui {

void DrawnView::drawRect(const Rect& /*rect*/)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (ctx && draw_)
        draw_(*ctx, bounds());
}

}  // namespace ui
