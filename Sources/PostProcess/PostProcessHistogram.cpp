#include "PostProcess/PostProcessHistogram.h"

#include "PostProcess/PostProcess.h"

#include "graphics/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

std::array<uint64_t, 256> g_histogram_table{};

namespace {

// A count above this marks a luminance as present rather than stray noise.
constexpr uint64_t kHistogramPresentCount = 10;

}  // namespace

void PostProcess::build_histogram_table(const gfx::ImageRef& image)
{
    g_histogram_table.fill(0);
    if (!image || !image->bitmap())
        return;
    const gfx::Bitmap& bitmap = *image->bitmap();
    const std::vector<uint8_t> argb = bitmap.pixels(gfx::AlphaInfo::PremultipliedFirst);
    for (size_t i = 0; i + 3 < argb.size(); i += 4) {
        const float lum = 0.3f * float(argb[i + 1]) + 0.59f * float(argb[i + 2]) + 0.11f * float(argb[i + 3]);
        ++g_histogram_table[size_t(std::clamp(std::lround(lum), 0l, 255l))];
    }
}

int PostProcess::get_histogramm_auto_low() const
{
    for (int i = 0; i < 256; ++i)
        if (g_histogram_table[size_t(i)] > kHistogramPresentCount)
            return i;
    return 0;
}

int PostProcess::get_histogramm_auto_high() const
{
    for (int i = 255; i >= 0; --i)
        if (g_histogram_table[size_t(i)] > kHistogramPresentCount)
            return i;
    return 0;
}

void PostProcess::adjust_image_histogramm(uint8_t* data, int width, int height, int low, int high) const
{
    if (!data || width <= 0 || height <= 0)
        return;
    low = std::clamp(low, 0, 255);
    high = std::clamp(high, 0, 255);
    // Luminance low maps to 0 and high to 255; with no range (high <= low)
    // the table becomes a threshold at low rather than a division by zero.
    std::array<float, 256> table;
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = high > low ? std::clamp(float(i - low) * 255.0f / float(high - low), 0.0f, 255.0f)
                                      : (i < low ? 0.0f : 255.0f);
    uint8_t* p = data;
    for (size_t n = size_t(width) * size_t(height); n > 0; --n, p += 4) {
        const int lum = int(0.3f * float(p[1]) + 0.59f * float(p[2]) + 0.11f * float(p[3]) + 0.5f);
        // A pixel of luminance 0 has no colour to scale; it stays as it is.
        if (lum <= 0)
            continue;
        const float k = table[size_t(std::min(lum, 255))] / float(lum);
        for (int ch = 1; ch <= 3; ++ch)
            p[ch] = uint8_t(std::clamp(float(p[ch]) * k, 0.0f, 255.0f));
    }
}

gfx::ImageRef PostProcess::create_uiimage_from_data(std::unique_ptr<uint8_t[]>& data, int width, int height,
                                                    gfx::AlphaInfo layout, bool releaseDataBuffer)
{
    if (!data || !gfx::checkPixelSize(width, height, "image from data"))
        return nullptr;
    uint8_t* pixels = data.get();
    std::function<void()> release;
    if (releaseDataBuffer)
        release = [pixels] { std::unique_ptr<uint8_t[]> freed(pixels); };
    auto bitmap = gfx::Bitmap::wrap(width, height, layout, pixels, size_t(width) * 4u, std::move(release));
    if (!bitmap)
        return nullptr;  // the release never ran: the buffer is still the caller's
    if (releaseDataBuffer)
        (void)data.release();  // the image frees it now
    return gfx::Image::make(bitmap.value(), 1, gfx::Orientation::Up);
}
