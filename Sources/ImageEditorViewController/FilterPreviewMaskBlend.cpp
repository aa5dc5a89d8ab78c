#include "ImageEditorViewController/FilterPreviewMaskBlend.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The two sample indices around a position along one axis of n pixels, and
// the position's distance from the first.
struct AxisWindow {
    int i0;
    int i1;
    float t;
};

AxisWindow axisWindow(float fraction, int n)
{
    const float p = fraction * float(n);
    // floor(p), kept in int range whatever the position (NaN counts as 0).
    int i0 = p >= 0 && p < float(n) ? int(p) : (p >= float(n) ? n : 0);
    if (i0 + 1 >= n)
        i0 -= 1;
    // A one-pixel axis has no second sample: both indices stay on the one pixel.
    i0 = std::clamp(i0, 0, std::max(n - 2, 0));
    return {i0, std::min(i0 + 1, n - 1), p - float(i0)};
}

[[gnu::always_inline]] inline float interpolate(const uint8_t* row0, const uint8_t* row1, const AxisWindow& x, float ty)
{
    const float p00 = row0[size_t(x.i0) * 4], p10 = row0[size_t(x.i1) * 4];
    const float p01 = row1[size_t(x.i0) * 4], p11 = row1[size_t(x.i1) * 4];
    return (1 - ty) * ((1 - x.t) * p00 + x.t * p10) + ty * ((1 - x.t) * p01 + x.t * p11);
}

// The mix truncated to a byte; extrapolated mask values can leave 0..1, and
// the channel must not wrap round.
uint8_t mixedByte(float m, uint8_t kept, uint8_t other)
{
    const float v = m * float(kept) + (1 - m) * float(other);
    return v <= 0 ? 0 : (v >= 255 ? 255 : uint8_t(v));
}

// The image drawn over every pixel of a new context (copied, not composited:
// the buffer starts undefined).
gfx::BitmapContextRef contextWithImage(const gfx::Image& image, int width, int height)
{
    gfx::BitmapContextRef context = createRGBABitmapContext(width, height);
    if (context) {
        context->setBlendMode(gfx::BlendMode::Copy);
        context->drawImage(gfx::Rect(0, 0, width, height), *image.bitmap());
    }
    return context;
}

}  // namespace

gfx::BitmapContextRef createRGBABitmapContext(int width, int height)
{
    if (width <= 0 || height <= 0) {
        std::fputs("Context not created!", stderr);
        return nullptr;
    }
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(uint64_t(width), uint64_t(height), &bytes) ||
        __builtin_mul_overflow(bytes, uint64_t(4), &bytes) || bytes > kMaxRGBABitmapBytes) {
        std::fputs("Memory not allocated!", stderr);
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
    if (!buffer) {
        std::fputs("Memory not allocated!", stderr);
        return nullptr;
    }
    auto context = gfx::BitmapContext::create(std::move(buffer), width, height, size_t(width) * 4,
                                              gfx::AlphaInfo::PremultipliedLast);
    if (!context) {
        std::fputs("Context not created!", stderr);
        return nullptr;
    }
    return context.value();
}

float mask_get_pixel_bilinar2(const uint8_t* buffer, int width, int height, float fx, float fy)
{
    if (!buffer || width <= 0 || height <= 0)
        return 0;
    const AxisWindow x = axisWindow(fx, width), y = axisWindow(fy, height);
    const size_t rowBytes = size_t(width) * 4;
    return interpolate(buffer + size_t(y.i0) * rowBytes, buffer + size_t(y.i1) * rowBytes, x, y.t);
}

gfx::ImageRef imageFromSoftwareRenderResult(const gfx::ImageRef& imageA, const gfx::ImageRef& imageB,
                                            const gfx::ImageRef& mask, bool reversed)
{
    if (!imageA || !imageB || !mask)
        return nullptr;
    const int W = imageA->pixelWidth(), H = imageA->pixelHeight();
    const int w = mask->pixelWidth(), h = mask->pixelHeight();
    gfx::BitmapContextRef a = contextWithImage(*imageA, W, H);
    gfx::BitmapContextRef b = a ? contextWithImage(*imageB, W, H) : nullptr;
    gfx::BitmapContextRef m = b ? contextWithImage(*mask, w, h) : nullptr;
    if (!m)
        return nullptr;
    gfx::BitmapContext& written = reversed ? *b : *a;
    const gfx::BitmapContext& other = reversed ? *a : *b;

    // The mask window of every column, once; rows are walked in memory order.
    std::vector<AxisWindow> columns(static_cast<size_t>(W));
    for (int x = 0; x < W; ++x)
        columns[size_t(x)] = axisWindow(float(x) / float(W), w);
    const uint8_t* maskPixels = m->data();
    for (int y = 0; y < H; ++y) {
        const AxisWindow row = axisWindow(float(y) / float(H), h);
        const uint8_t* mask0 = maskPixels + size_t(row.i0) * m->bytesPerRow();
        const uint8_t* mask1 = maskPixels + size_t(row.i1) * m->bytesPerRow();
        uint8_t* out = written.data() + size_t(y) * written.bytesPerRow();
        const uint8_t* in = other.data() + size_t(y) * other.bytesPerRow();
        for (int x = 0; x < W; ++x, out += 4, in += 4) {
            const float value = interpolate(mask0, mask1, columns[size_t(x)], row.t) / 255;
            // Where the mask is fully on or off the mix is exactly one side:
            // 1 * k + 0 * o = k and 0 * k + 1 * o = o.
            if (value == 0) {
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
            } else if (value != 1) {
                out[0] = mixedByte(value, out[0], in[0]);
                out[1] = mixedByte(value, out[1], in[1]);
                out[2] = mixedByte(value, out[2], in[2]);
            }
            out[3] = 255;
        }
    }

    std::shared_ptr<uint8_t[]> pixels = written.releaseOwnedData();
    auto bitmap =
        gfx::Bitmap::wrap(W, H, gfx::AlphaInfo::PremultipliedLast, pixels.get(), written.bytesPerRow(), [pixels] {});
    return bitmap ? gfx::Image::make(*bitmap) : nullptr;
}
