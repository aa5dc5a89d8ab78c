#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include "PostProcess/Additional/Texture.h"
#include <array>

#include <string>
#include <string_view>

// Six glow looks: a toned version of the photo with a blurred copy added on
// top. Variants: 0 "Glow Vivid Color", 1 "Glow Grayscale", 2 "Glowing Edges"
// (the blurred edge map instead of the blurred photo), 3 "Sepia Glow",
// 4 "Yellow Glow", 5 "Pink Glow" (not in the catalogue).
class PP_Bloom1 : public PostProcess {
public:
    using PostProcess::PostProcess;
    ~PP_Bloom1() override;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 6> kVariantNames{{
        "Glow Vivid Color",
        "Glow Grayscale",
        "Glowing Edges",
        "Sepia Glow",
        "Yellow Glow",
        "Pink Glow",
    }};
    std::string get_name() const override;
    std::string get_categorie() const override { return "Glow"; }

    // Variants 0 and 1 (the coloured glows) glow less by default; any other variant as 2.
    static constexpr std::array<PostProcessParameterTable, 5> kVariantParameters{{
        {{"Brightness", 0.1f, 1.0f, 0.7f}, {"Glow Amount", 0.1f, 1.0f, 0.4f}},
        {{"Brightness", 0.1f, 1.0f, 0.7f}, {"Glow Amount", 0.1f, 1.0f, 0.4f}},
        {{"Brightness", 0.1f, 1.0f, 0.7f}, {"Glow Amount", 0.1f, 1.0f, 0.6f}},
        {{"Brightness", 0.1f, 1.0f, 0.7f}, {"Glow Amount", 0.1f, 1.0f, 0.6f}},
        {{"Brightness", 0.1f, 1.0f, 0.7f}, {"Glow Amount", 0.1f, 1.0f, 0.6f}},
    }};
    PostProcessParameterTable parameter_table() const override
    {
        return variantParameterTable(kVariantParameters, m_type, kVariantParameters[2]);
    }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    // The glow blur radius for variant `type` on a width x height image:
    // m / 100 for "Glowing Edges", m / 14 otherwise (m the shorter side),
    // truncated, at least 1.
    static int blur_radius(int type, int width, int height);

    // The blurred copy of the running run; null outside a run. In a preview
    // only its rows y % step_y == 0 are the blur's (those the grid reads).
    const Texture* texture() const { return mp_tex.get(); }

private:
    // Copied from the parameters for the run.
    float m_float_param1 = 0;
    float m_float_param2 = 0;
    // The run's blurred copy (or blurred edge map), made by
    // prepare_for_process and freed by process_ended, also after a cancel.
    TextureRef mp_tex;
};
