#include "uikit/Types.h"

#include <algorithm>

namespace ui {

Rect contentRect(ContentMode mode, const Rect& bounds, Size size)
{
    const Float bw = bounds.size.width, bh = bounds.size.height;
    const Float w = size.width, h = size.height;
    const Float x0 = bounds.origin.x, y0 = bounds.origin.y;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        if (w <= 0 || h <= 0)
            return Rect(x0, y0, 0, 0);
        const Float sx = bw / w, sy = bh / h;
        const Float s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const Float rw = w * s, rh = h * s;
        return Rect(x0 + (bw - rw) / 2, y0 + (bh - rh) / 2, rw, rh);
    }
    case ContentMode::Center: return Rect(x0 + (bw - w) / 2, y0 + (bh - h) / 2, w, h);
    case ContentMode::Top: return Rect(x0 + (bw - w) / 2, y0, w, h);
    case ContentMode::Bottom: return Rect(x0 + (bw - w) / 2, y0 + bh - h, w, h);
    case ContentMode::Left: return Rect(x0, y0 + (bh - h) / 2, w, h);
    case ContentMode::Right: return Rect(x0 + bw - w, y0 + (bh - h) / 2, w, h);
    case ContentMode::TopLeft: return Rect(x0, y0, w, h);
    case ContentMode::TopRight: return Rect(x0 + bw - w, y0, w, h);
    case ContentMode::BottomLeft: return Rect(x0, y0 + bh - h, w, h);
    case ContentMode::BottomRight: return Rect(x0 + bw - w, y0 + bh - h, w, h);
    }
    return bounds;
}

}  // namespace ui
