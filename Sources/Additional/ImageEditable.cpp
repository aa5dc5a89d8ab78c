#include "Additional/ImageEditable.h"

#include "PostProcess/Additional/BundleImageCache.h"
#include "PostProcess/ClampToUnit.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

constexpr float kByteScale = 1.0f / 255.0f;

// The overlay's file ("jpg" before "png"), or nullopt (logged).
std::optional<std::string> overlayPath(std::string_view name)
{
    std::optional<std::string> path = fnd::Bundle::main().pathForResource(name, "jpg");
    if (!path)
        path = fnd::Bundle::main().pathForResource(name, "png");
    if (!path)
        fnd::log("ImageEditable: no resource " + std::string(name) + " (jpg or png)");
    return path;
}

}  // namespace

ImageEditable::ImageEditable(std::unique_ptr<uint8_t[]> data, int width, int height)
    : m_bytesPerRow(unsigned(width) * 4u), m_width(unsigned(width)), m_height(unsigned(height)),
      m_img_data(std::move(data))
{
}

std::unique_ptr<ImageEditable> ImageEditable::draw(const gfx::Bitmap* bitmap, int width, int height)
{
    if (width == 0 && height == 0)
        return std::unique_ptr<ImageEditable>(new ImageEditable(nullptr, 0, 0));
    auto context = gfx::BitmapContext::create(width, height, gfx::AlphaInfo::PremultipliedLast);
    if (!context) {
        fnd::log("ImageEditable: no bitmap: " + context.error().localizedDescription());
        return nullptr;
    }
    // The whole buffer is covered: the bitmap as stored, stretched to the size.
    if (bitmap)
        context.value()->drawImage(gfx::Rect(0, 0, float(width), float(height)), *bitmap);
    return std::unique_ptr<ImageEditable>(new ImageEditable(context.value()->releaseOwnedData(), width, height));
}

std::unique_ptr<ImageEditable> ImageEditable::create(const gfx::ImageRef& image)
{
    if (!image) {
        fnd::log("ImageEditable: no image");
        return nullptr;
    }
    return draw(image->bitmap().get(), image->pixelWidth(), image->pixelHeight());
}

std::unique_ptr<ImageEditable> ImageEditable::create(const gfx::ImageRef& image, int width, int height)
{
    if (!image) {
        fnd::log("ImageEditable: no image");
        return nullptr;
    }
    return draw(image->bitmap().get(), width, height);
}

std::shared_ptr<const ImageEditable> ImageEditable::setup_overlay(std::string_view name, int width, int height)
{
    const std::optional<std::string> path = overlayPath(name);
    const gfx::ImageRef image = path ? bundle_image_cache::file(*path) : nullptr;
    const bool landscapeImage = image && image->size().width > image->size().height;
    const bool keep = width > height && landscapeImage;
    const int w = keep ? width : height;
    const int h = keep ? height : width;
    if (!image)
        return draw(nullptr, w, h);
    return bundle_image_cache::editable(*path, w, h);
}

std::shared_ptr<const ImageEditable> ImageEditable::setup_overlay_e(std::string_view name)
{
    const std::optional<std::string> path = overlayPath(name);
    const gfx::ImageRef image = path ? bundle_image_cache::file(*path) : nullptr;
    if (!image)
        return draw(nullptr, 0, 0);
    return bundle_image_cache::editable(*path);
}

const uint8_t* ImageEditable::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || unsigned(x) >= m_width || unsigned(y) >= m_height || !m_img_data)
        return nullptr;
    return m_img_data.get() + size_t(y) * m_bytesPerRow + size_t(x) * 4u;
}

RGBTriple ImageEditable::get_pixel_x(int x, int y) const
{
    const uint8_t* p = pixelAt(x, y);
    if (!p)
        return {};
    return {p[0] * kByteScale, p[1] * kByteScale, p[2] * kByteScale};
}

float ImageEditable::get_alpha_x(int x, int y) const
{
    const uint8_t* p = pixelAt(x, y);
    return p ? p[3] * kByteScale : 0.0f;
}

RGBTriple ImageEditable::get_pixel_u(float u, float v) const
{
    if (m_width == 0 || m_height == 0 || !m_img_data)
        return {};
    const int w = int(m_width);
    const int h = int(m_height);
    const float X = clamp_to_unit(u) * float(w);
    const float Y = clamp_to_unit(v) * float(h);
    // The last full 2 x 2 block, or the one column / row there is.
    const int x0 = std::max(0, std::min(int(std::floor(X)), w - 2));
    const int y0 = std::max(0, std::min(int(std::floor(Y)), h - 2));
    const int x1 = std::min(x0 + 1, w - 1);
    const int y1 = std::min(y0 + 1, h - 1);
    const float fx = X - float(x0);
    const float fy = Y - float(y0);
    const uint8_t* p00 = pixelAt(x0, y0);
    const uint8_t* p10 = pixelAt(x1, y0);
    const uint8_t* p01 = pixelAt(x0, y1);
    const uint8_t* p11 = pixelAt(x1, y1);
    float out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = (((1.0f - fx) * p00[c] + fx * p10[c]) * (1.0f - fy) + ((1.0f - fx) * p01[c] + fx * p11[c]) * fy) *
            kByteScale;
    return {out[0], out[1], out[2]};
}

RGBTriple ImageEditable::get_pixel_relative_e_x(int x, int y, int w, int h) const
{
    return get_pixel_u(float(x) / float(w), float(y) / float(h));
}

int ImageEditable::relativeIndex(int v, int frame, unsigned int size)
{
    const float f = float(v) / float(frame) * float(size);
    // Whole part, toward zero; a NaN or a value outside the bitmap maps nowhere.
    if (!(f > -1.0f && f < float(size)))
        return -1;
    return int(f);
}

RGBTriple ImageEditable::get_pixel_relative_x(int x, int y, int w, int h) const
{
    const int ix = relativeIndex(x, w, m_width);
    const int iy = relativeIndex(y, h, m_height);
    if (ix < 0 || iy < 0)
        return {};
    return get_pixel_x(ix, iy);
}

float ImageEditable::get_alpha_relative_x(int x, int y, int w, int h) const
{
    const int ix = relativeIndex(x, w, m_width);
    const int iy = relativeIndex(y, h, m_height);
    if (ix < 0 || iy < 0)
        return 0.0f;
    return get_alpha_x(ix, iy);
}
