#include "PostProcess/PostProcesses/PP_NightVision.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ImageSamplers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// do_blur3(x, y, kRadius, 1) averages the 8 x 8 block from (x - 4, y - 4).
constexpr int kRadius = 4;

// The pixel s after its block's mean colour decided how much to brighten it.
RGBTriple brighten(const RGBTriple& mean, const RGBTriple& s, float amount)
{
    float g = (mean.r + mean.g + mean.b) / 3.0f;
    g = g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g);
    if (g > 0.4f)
        return s;
    const float f = PP_NightVision::factor(g, amount);
    return {s.r * f, s.g * f, s.b * f};
}

}  // namespace

float PP_NightVision::factor(float g, float amount)
{
    if (!(g <= 0.4f))
        return 1.0f;
    return (g - 0.5f) * (g - 0.5f) * 3.0f * amount + 1.0f;
}

void PP_NightVision::prepare_for_process()
{
    m_param1v = param_1()->value();
    m_param2v = param_2() ? param_2()->value() : 0.0f;
}

RGBTriple PP_NightVision::process_pixel(int x, int y, int /*pass*/)
{
    return brighten(do_blur3(x, y, kRadius, 1), PostProcessReadPixel(x, y), m_param1v);
}

void PP_NightVision::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    const int sx = step_x;
    // Blocks that do not overlap share nothing, and a span reaching outside
    // the image is not the engine's: one block sum per pixel.
    if (!gp_data || sx >= 2 * kRadius || count <= 0 || y < 0 || y >= g_height || x < 0 ||
        x + (count - 1) * sx >= g_width) {
        for (int i = 0; i < count; ++i, x += sx)
            out[i] = brighten(do_blur3(x, y, kRadius, 1), PostProcessReadPixel(x, y), m_param1v);
        return;
    }
    const int W = g_width;
    // The rows of every block of this row, inside the image.
    const int j0 = std::max(0, y - kRadius), j1 = std::min(g_height, y + kRadius);
    const size_t row = size_t(W) * 4u;
    const uint8_t* const line = gp_data + size_t(y) * row;
    // The integer sums of do_blur3, gathered per column over the block's
    // rows and then added up over the block's columns: the same integers,
    // so the same means.
    constexpr int kChunk = 32;
    constexpr int kMaxColumns = kChunk * 2 * kRadius;  // (kChunk - 1) * sx + 2 * kRadius at most
    int sumR[kMaxColumns], sumG[kMaxColumns], sumB[kMaxColumns];
    constexpr double kInv255 = 1.0 / 255.0;
    for (int done = 0; done < count; done += kChunk) {
        const int n = std::min(kChunk, count - done);
        const int first = x + done * sx;
        const int c0 = std::max(0, first - kRadius);
        const int c1 = std::min(W, first + (n - 1) * sx + kRadius);
        const int columns = c1 - c0;
        std::fill_n(sumR, columns, 0);
        std::fill_n(sumG, columns, 0);
        std::fill_n(sumB, columns, 0);
        for (int j = j0; j < j1; ++j) {
            const uint8_t* p = gp_data + size_t(j) * row + size_t(c0) * 4u;
            for (int c = 0; c < columns; ++c, p += 4) {
                sumR[c] += p[1];
                sumG[c] += p[2];
                sumB[c] += p[3];
            }
        }
        for (int k = 0; k < n; ++k) {
            const int xk = first + k * sx;
            const int a = std::max(0, xk - kRadius), b = std::min(W, xk + kRadius);
            int sr = 0, sg = 0, sb = 0;
            for (int c = a - c0; c < b - c0; ++c) {
                sr += sumR[c];
                sg += sumG[c];
                sb += sumB[c];
            }
            const int kept = (b - a) * (j1 - j0);
            const RGBTriple mean{static_cast<float>(double(sr / kept) * kInv255),
                                 static_cast<float>(double(sg / kept) * kInv255),
                                 static_cast<float>(double(sb / kept) * kInv255)};
            const uint8_t* p = line + size_t(xk) * 4u;
            const RGBTriple s{p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
            out[done + k] = brighten(mean, s, m_param1v);
        }
    }
}
