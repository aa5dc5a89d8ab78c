#include "graphics/CairoUtil.h"

#include "graphics/PixelConvert.h"

namespace gfx {

void appendPath(cairo_t* cr, const Path& path)
{
    for (const Path::Element& e : path.elements()) {
        switch (e.op) {
        case Path::Op::Move: cairo_move_to(cr, e.p[0].x, e.p[0].y); break;
        case Path::Op::Line: cairo_line_to(cr, e.p[0].x, e.p[0].y); break;
        case Path::Op::Curve: cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y); break;
        case Path::Op::Close: cairo_close_path(cr); break;
        }
    }
}

CairoSurface makeCairoSurface(const Bitmap& bitmap)
{
    const cairo_format_t format = hasAlpha(bitmap.alphaInfo()) ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    CairoSurface surface(cairo_image_surface_create(format, bitmap.width(), bitmap.height()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_surface_flush(surface.get());
    convertToCairo(bitmap.data(), bitmap.bytesPerRow(), bitmap.alphaInfo(), cairo_image_surface_get_data(surface.get()),
                   size_t(cairo_image_surface_get_stride(surface.get())), bitmap.width(), bitmap.height());
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

}  // namespace gfx
