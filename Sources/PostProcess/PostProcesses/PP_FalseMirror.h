#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include "PostProcess/PostProcessPixel.h"
#include <array>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Wavy-mirror and rippled-glass distortions: every pixel reads the photo at
// a position displaced along sine and cosine waves, with bilinear
// interpolation. Variants 0..3 "False Mirror 1" .. "False Mirror 4",
// 4 "Rippled Glass 1", 5 "Rippled Glass 2", 6 "Rippled Glass Dotted";
// 7 "Fish Eye" has a name only and shows the photo as it is.
//
// Amplitudes and wave lengths are fixed per run from the image width, so a
// preview and a full-size run show the same pattern. Displaced positions
// that leave the image are mirrored back at the border once and then
// clamped into it, so very narrow or flat images (whose displacement can
// exceed their size) and one-pixel images are read safely.
class PP_FalseMirror : public PostProcess {
public:
    using PostProcess::PostProcess;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 8> kVariantNames{{
        "False Mirror 1",
        "False Mirror 2",
        "False Mirror 3",
        "False Mirror 4",
        "Rippled Glass 1",
        "Rippled Glass 2",
        "Rippled Glass Dotted",
        "Fish Eye",
    }};
    std::string get_name() const override;
    std::string get_categorie() const override { return "Distortion"; }

    // "Fish Eye" (variant 7) has none.
    static constexpr std::array<PostProcessParameterTable, 7> kVariantParameters{{
        {{"Distortion", 0.6f, 2.0f, 1.0f}, {"Frequency", 0.5f, 1.5f, 1.0f}},
        {{"Distortion", 0.5f, 1.4f, 1.0f}},
        {{"Distortion", 0.6f, 2.0f, 1.0f}, {"Frequency", 0.5f, 1.5f, 1.0f}},
        {{"Distortion", 0.3f, 3.0f, 1.0f}},
        {{"Distortion", 0.3f, 4.0f, 2.0f}, {"Frequency", 0.2f, 4.0f, 2.0f}},
        {{"Distortion", 0.3f, 3.5f, 2.2f}, {"Frequency", 0.2f, 4.0f, 3.0f}},
        {{"Distortion", 1.5f, 4.0f, 2.5f}, {"Frequency", 2.0f, 5.0f, 3.0f}},
    }};
    PostProcessParameterTable parameter_table() const override
    {
        return variantParameterTable(kVariantParameters, m_type);
    }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The variant's displacement is picked once per span.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

    // The run's wave amplitude and wave-length divisor, in pixels.
    float amplitude() const { return m_float_param1; }
    float divisor() const { return m_float_param2; }

    // A displaced coordinate brought into 0..size - 1: negated when below 0,
    // then 2 size - v - 1 when at or past size, then clamped.
    static float mirror_coordinate(float v, int size);

private:
    // The run's amplitude A and divisor P, set by prepare_for_process; for
    // "False Mirror 2" P is the integer width div 30 (at least 1).
    float m_float_param1 = 0;
    float m_float_param2 = 1;
    // The run's waves, one value per column or row, made by
    // prepare_for_process so that a pixel only looks them up: the sine and
    // cosine of x / P and of y / P as the float functions give them, and for
    // "False Mirror 4" in m_cos_x the cosine of (x / width - 0.5) x 10 taken
    // in double. Only the tables the variant reads are filled.
    std::vector<float> m_sin_x, m_cos_x, m_sin_y, m_cos_y;
};

// The colour of the current image at (fx, fy), interpolated between the four
// pixels around it; the last column and row interpolate from the two before
// them (so the factor reaches 1 there), and an image one pixel wide or high
// reads its one column or row. The caller keeps 0 <= fx < width and
// 0 <= fy < height.
inline RGBTriple get_pixel_bilinear(float fx, float fy)
{
    if (!gp_data || g_width <= 0 || g_height <= 0)
        return {};
    int ix = static_cast<int>(std::floor(fx));
    int iy = static_cast<int>(std::floor(fy));
    int ix1 = ix + 1, iy1 = iy + 1;
    if (ix1 >= g_width) {
        ix = g_width - 2;
        ix1 = g_width - 1;
    }
    if (iy1 >= g_height) {
        iy = g_height - 2;
        iy1 = g_height - 1;
    }
    // A single column or row: both corners are that one.
    if (g_width == 1)
        ix = ix1 = 0;
    if (g_height == 1)
        iy = iy1 = 0;
    const float tx = g_width == 1 ? 0.0f : fx - static_cast<float>(ix);
    const float ty = g_height == 1 ? 0.0f : fy - static_cast<float>(iy);
    const uint8_t* p00 = PostProcessPixelAddress(ix, iy);
    const uint8_t* p10 = PostProcessPixelAddress(ix1, iy);
    const uint8_t* p01 = PostProcessPixelAddress(ix, iy1);
    const uint8_t* p11 = PostProcessPixelAddress(ix1, iy1);
    float out[3];
    for (int c = 1; c <= 3; ++c) {
        const float top = p00[c] * (1.0f - tx) + p10[c] * tx;
        const float bottom = p01[c] * (1.0f - tx) + p11[c] * tx;
        out[c - 1] = (top * (1.0f - ty) + bottom * ty) * kPostProcessByteScale;
    }
    return {out[0], out[1], out[2]};
}
