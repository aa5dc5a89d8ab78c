#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Five colour and contour styles (variants 0..4): "Color Reprint" (the
// colour overlaid with itself, like a strong reprint), "Abstract Contours"
// (rough, broken edge lines), "B&W Magazine", "Amsterdam" (contrast, then
// desaturated) and "Hippie" (contrast, then oversaturated).
//
// "Abstract Contours" draws its jitter from the C library's random(), so
// its lines differ from run to run.
class PP_ColorModify : public PostProcess {
public:
    using PostProcess::PostProcess;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 5> kVariantNames{{
        "Color Reprint",
        "Abstract Contours",
        "B&W Magazine",
        "Amsterdam",
        "Hippie",
    }};
    std::string get_name() const override;
    std::string get_categorie() const override;
    bool this_filter_is_simply_color_modify() const override { return m_type != 1; }

    static constexpr std::array<PostProcessParameterTable, 5> kVariantParameters{{
        {{"Amount", 0.7f, 2.0f, 1.0f}},
        {{"Scale", 2.0f, 20.0f, 4.0f}},
        {{"Contrast", 1.2f, 3.0f, 1.7f}},
        {{"Contrast", 1.2f, 3.0f, 1.7f}, {"Saturation", 0.1f, 0.7f, 0.5f}},
        {{"Contrast", 1.2f, 3.0f, 1.7f}, {"Saturation", 1.0f, 3.0f, 1.5f}},
    }};
    PostProcessParameterTable parameter_table() const override
    {
        return variantParameterTable(kVariantParameters, m_type);
    }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // "Abstract Contours" draws from random() in pixel order, so its pixels
    // are not independent.
    bool pixels_are_independent() const override { return m_type != 1; }
    // "Abstract Contours": the two jitter draws of each of the eight neighbours.
    int random_values_per_pixel() const override { return m_type == 1 ? 16 : 0; }
    bool pixel_values_are_draws() const override { return m_type == 1; }
    RGBTriple process_pixel_from_values(int x, int y, const int32_t* values) override;
    // "Color Reprint" looks its per-channel part up in a table.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;

private:
    // Copied from the parameters for the run; the pixels read only these.
    float m_float_param1 = 0;
    float m_float_param2 = 0;
    // "Color Reprint": the styled value of every byte's channel before the
    // fix for dark colours, made by prepare_for_process.
    std::array<float, 256> m_reprint{};
    // "Abstract Contours": the jitter scale of every draw's remainder
    // modulo 5001, made by prepare_for_process.
    std::vector<float> m_jitter_scale;
};
