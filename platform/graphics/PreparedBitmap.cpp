#include "graphics/PreparedBitmap.h"

#include "graphics/PixelConvert.h"

#include <cairo.h>

#include <cstring>

namespace gfx {

std::unique_ptr<PreparedBitmap> PreparedBitmap::make(const Bitmap& source)
{
    const bool alpha = hasAlpha(source.alphaInfo());
    cairo_surface_t* surface =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, source.width(), source.height());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    std::unique_ptr<PreparedBitmap> made(new PreparedBitmap(surface, alpha));
    // A new surface is transparent: every pixel counts until it is converted.
    made->translucent_ = alpha ? size_t(source.width()) * size_t(source.height()) : 0;
    made->update(source, Rect(0, 0, Float(source.width()), Float(source.height())));
    return made;
}

PreparedBitmap::PreparedBitmap(cairo_surface_t* surface, bool alpha) : surface_(surface), alpha_(alpha) {}

PreparedBitmap::~PreparedBitmap() { cairo_surface_destroy(surface_); }

int PreparedBitmap::width() const { return cairo_image_surface_get_width(surface_); }

int PreparedBitmap::height() const { return cairo_image_surface_get_height(surface_); }

bool PreparedBitmap::fits(const Bitmap& source) const
{
    return source.width() == width() && source.height() == height() && hasAlpha(source.alphaInfo()) == alpha_;
}

size_t PreparedBitmap::translucentIn(int y, int x0, int x1) const
{
    if (!alpha_)
        return 0;
    const uint8_t* row =
        cairo_image_surface_get_data(surface_) + size_t(y) * size_t(cairo_image_surface_get_stride(surface_));
    size_t count = 0;
    for (int x = x0; x < x1; ++x) {
        uint32_t word;
        std::memcpy(&word, row + size_t(x) * 4, 4);
        count += (word >> 24) != 0xFF;
    }
    return count;
}

void PreparedBitmap::update(const Bitmap& source, const Rect& box)
{
    const Rect b = box.integral().intersection(Rect(0, 0, Float(width()), Float(height())));
    if (b.isNull() || b.isEmpty())
        return;
    const int x0 = int(b.minX()), y0 = int(b.minY()), x1 = int(b.maxX()), y1 = int(b.maxY());
    cairo_surface_flush(surface_);
    uint8_t* data = cairo_image_surface_get_data(surface_);
    const auto stride = size_t(cairo_image_surface_get_stride(surface_));
    for (int y = y0; y < y1; ++y) {
        translucent_ -= translucentIn(y, x0, x1);
        convertToCairo(source.row(y) + size_t(x0) * 4, source.bytesPerRow(), source.alphaInfo(),
                       data + size_t(y) * stride + size_t(x0) * 4, stride, x1 - x0, 1);
        translucent_ += translucentIn(y, x0, x1);
    }
    cairo_surface_mark_dirty_rectangle(surface_, x0, y0, x1 - x0, y1 - y0);
}

}  // namespace gfx
