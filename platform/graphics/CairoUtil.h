#pragma once

// Cairo helpers shared by this layer's drawing code (not for other libraries).

#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"
#include "graphics/Path.h"

#include <cairo.h>

#include <memory>

namespace gfx {

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

inline cairo_matrix_t toCairo(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

void appendPath(cairo_t* cr, const Path& path);

// A Cairo image surface holding a copy of the bitmap (RGB24 for opaque
// layouts, so Cairo knows it is opaque). Null when memory runs out.
CairoSurface makeCairoSurface(const Bitmap& bitmap);

// Runs fn on a scratch Cairo context (for extents); returns what fn returns.
template <class F>
auto measureExtents(F&& fn)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    auto result = fn(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return result;
}

}  // namespace gfx
