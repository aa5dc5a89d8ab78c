#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Tritone": the grey of the photo (after a contrast) mapped onto three tone
// colours: shadows toward the shadow colour, mid tones the middle colour,
// highlights the highlight colour, blended linearly between.
class PP_Tritone : public PostProcess {
public:
    using PostProcess::PostProcess;

    // Shadow, middle and highlight colours.
    struct Tones {
        RGBTriple shadow;
        RGBTriple middle;
        RGBTriple highlight;
    };

    static constexpr std::string_view kName = "Tritone";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Color Fantasy"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{// Depth: the contrast before the mapping.
                                                           {"Depth", 0.1f, 3.0f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // Also for the variants, which change only the tones.
    bool pixels_are_independent() const override { return true; }

    // Red, green, blue.
    virtual Tones tones() const;

protected:
    // Set once per run by prepare_for_process; read-only in the pixel loop.
    RGBTriple m_shadow_color{};
    RGBTriple m_mid_color{};
    RGBTriple m_hi_color{};
    float m_contrast = 1.0f;
};
