#include "gles/GLView.h"

#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include <bit>
#include <cstring>

namespace gles {

GLView::GLView(const ui::Rect& frame) : View(frame)
{
    // Where GL drew nothing the view is transparent, as a GL layer is.
    setOpaque(false);
}

void GLView::setDrawableSize(int width, int height)
{
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
    setNeedsDisplay();
}

std::vector<uint8_t>& GLView::readbackScratch(const PixelRect& area)
{
    scratch_.resize(size_t(area.width) * size_t(area.height) * 4);
    return scratch_;
}

void GLView::receiveGLRows(const PixelRect& area)
{
    // GL gives R, G, B, A bytes, bottom row first; the view keeps A, R, G, B
    // top row first. Seen as a little-endian word, R G B A -> A R G B is a
    // rotation by one byte.
    static_assert(std::endian::native == std::endian::little);
    const size_t rowBytes = size_t(area.width) * 4;
    for (int r = 0; r < area.height; ++r) {
        const uint8_t* src = scratch_.data() + size_t(area.height - 1 - r) * rowBytes;
        uint8_t* dst = pixels_.data() + (size_t(area.y + r) * size_t(width_) + size_t(area.x)) * 4;
        for (int i = 0; i < area.width; ++i) {
            uint32_t v;
            std::memcpy(&v, src + i * 4, 4);
            v = std::rotl(v, 8);
            std::memcpy(dst + i * 4, &v, 4);
        }
    }
    const float s = contentScaleFactor();
    setNeedsDisplayInRect(ui::Rect(area.x / s, area.y / s, area.width / s, area.height / s));
}

void GLView::drawRect(const ui::Rect& /*rect: the context clips to the dirty area*/)
{
    if (pixels_.empty())
        return;
    // Wrapped, not copied: the bitmap lives only for this draw, during which
    // the pixels do not change.
    auto bitmap = gfx::Bitmap::wrap(width_, height_, gfx::AlphaInfo::PremultipliedFirst, pixels_.data(),
                                    size_t(width_) * 4, [] {});
    if (!bitmap)
        return;
    gfx::Image::make(*bitmap, contentScaleFactor())->drawInRect(bounds(), gfx::BlendMode::Copy);
}

}  // namespace gles
