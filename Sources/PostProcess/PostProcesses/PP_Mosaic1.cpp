#include "PostProcess/PostProcesses/PP_Mosaic1.h"

#include "PostProcess/PostProcessPixel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The whole part of v as an int, saturated (NaN gives 0).
int wholePart(float v)
{
    if (!(v > -2147483520.0f))
        return v != v ? 0 : -2147483520;
    if (v >= 2147483520.0f)
        return 2147483520;
    return static_cast<int>(v);
}

// Whether v truncated toward zero is an index of 0..limit - 1 (NaN is not).
bool inside(float v, int limit) { return v > -1.0f && v < static_cast<float>(limit); }

}  // namespace

std::string PP_Mosaic1::get_name() const { return variantName(kVariantNames, m_type, "Mosaic"); }

int PP_Mosaic1::cell_side(int type, int width, int height, float pixelization)
{
    // Below 1 (or not a number) the count is taken as 1: one cell.
    const int n = std::max(1, wholePart(pixelization));
    if (type >= 0 && type <= 3) {
        // A count above the longer side would give 0-pixel cells.
        return std::max(1, std::max(width, height) / n);
    }
    return n;
}

void PP_Mosaic1::prepare_for_process()
{
    const float value = param_1()->value();
    m_pixel_size = std::max(1, wholePart(value));
    m_cell = cell_side(m_type, m_width, m_height, value);
}

RGBTriple PP_Mosaic1::process_pixel(int x, int y, int /*pass*/)
{
    const int c = m_cell;
    const int x0 = x - x % c;
    const int y0 = y - y % c;
    RGBTriple k{};
    if (gp_data && x0 >= 0 && y0 >= 0 && x0 < g_width && y0 < g_height) {
        const uint8_t* p = PostProcessPixelAddress(x0, y0);
        k = {p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
    }
    if (m_type != 0)
        return k;
    const float e = do_mosaic_edge_detection(x, y, 1.0f, false, 0.2f, 4.0f, c);
    return {k.r - e, k.g - e, k.b - e};
}

float do_mosaic_edge_detection(int x, int y, float distance, bool jitter, float jitter_min, float jitter_max, int cell)
{
    static constexpr int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    if (!gp_data || g_width <= 0 || g_height <= 0)
        return 0.0f;
    const int c = std::max(1, cell);
    const float fc = static_cast<float>(c);
    // (x / c) * c gives back x up to rounding; a product that rounds just
    // below x moves the point one pixel, as the seam's look depends on.
    const float bx = static_cast<float>(x) / fc * fc;
    const float by = static_cast<float>(y) / fc * fc;
    float g[8];
    if (!jitter) {
        // Without jitter the eight neighbours lie on three columns and three
        // rows, each judged and snapped to its cell once: the same tests
        // and the same cells as neighbour by neighbour.
        int columns[3], rows[3];
        for (int o = 0; o < 3; ++o) {
            const float ox = static_cast<float>(o - 1) * distance;
            const float fx = bx + ox;
            const float fy = by + ox;
            if (!inside(fx, g_width) || !inside(fy, g_height) || !inside(static_cast<float>(x) + ox, g_width) ||
                !inside(static_cast<float>(y) + ox, g_height))
                return 0.0f;
            columns[o] = static_cast<int>(fx);
            columns[o] -= columns[o] % c;
            rows[o] = static_cast<int>(fy);
            rows[o] -= rows[o] % c;
        }
        // All in one cell: eight equal greys, whose Sobel sums cancel exactly.
        if (columns[0] == columns[1] && columns[1] == columns[2] && rows[0] == rows[1] && rows[1] == rows[2])
            return 0.0f;
        for (int k = 0; k < 8; ++k) {
            const uint8_t* p = PostProcessPixelAddress(columns[kOffsets[k][0] + 1], rows[kOffsets[k][1] + 1]);
            g[k] = static_cast<float>(p[1] + p[2] + p[3]) / 255.0f / 3.0f;
        }
    } else {
        for (int k = 0; k < 8; ++k) {
            const float d =
                (jitter_min + (jitter_max - jitter_min) * static_cast<float>(random() % 5001) / 5000.0f) * distance;
            const float ox = static_cast<float>(kOffsets[k][0]) * d;
            const float oy = static_cast<float>(kOffsets[k][1]) * d;
            const float fx = bx + ox;
            const float fy = by + oy;
            // Truncation toward zero keeps -0.5 in column 0; anything from -1
            // on the left or past the last column is outside. The neighbour
            // is also judged from the pixel's own exact position, so that
            // the outermost ring of the image never gets a seam even where
            // the rounded position falls back inside.
            if (!inside(fx, g_width) || !inside(fy, g_height) || !inside(static_cast<float>(x) + ox, g_width) ||
                !inside(static_cast<float>(y) + oy, g_height))
                return 0.0f;
            int px = static_cast<int>(fx);
            int py = static_cast<int>(fy);
            px -= px % c;
            py -= py % c;
            const uint8_t* p = PostProcessPixelAddress(px, py);
            g[k] = static_cast<float>(p[1] + p[2] + p[3]) / 255.0f / 3.0f;
        }
    }
    const float gx = (g[2] + g[7] + 2.0f * g[4]) - (g[0] + g[5] + 2.0f * g[3]);
    const float gy = (g[5] + g[7] + 2.0f * g[6]) - (g[0] + g[2] + 2.0f * g[1]);
    const float m = std::sqrt(gx * gx + gy * gy);
    return m < 1.0f ? m : 1.0f;
}
