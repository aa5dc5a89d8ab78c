#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <string>

// A coloured glass filter in front of the lens: a contrast, then the photo
// multiplied by one of ten lens colours (the variant).
class PP_LensFilter : public PostProcess {
public:
    using PostProcess::PostProcess;

    // The variant names, by set_type value; any other variant is "Lenses Light".
    static constexpr std::array<std::string_view, 10> kVariantNames{{
        "Red Lense",
        "Green Lense",
        "Blue Lense",
        "Lilac Lense",
        "Violet Lense",
        "Pink Lense",
        "Orange Lense",
        "Yellow Lense",
        "Light Green Lense",
        "Turquoise Lense",
    }};
    std::string get_name() const override;
    std::string get_categorie() const override { return "Color Lenses"; }

    static constexpr PostProcessParameterTable kParameters{// Contrast: added to the base contrast 1.35.
                                                           {"Contrast", -0.4f, 0.4f, 0.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

    // The lens colour of a variant, its 8-bit levels / 255; unknown variants
    // take the colour of variant 9.
    static RGBTriple lensColor(int type);

protected:
    // The contrast factor of the run: the parameter's value + 1.35. The
    // value is constant during a run (the main screen waits for the worker
    // before it changes it), so it is read once here instead of per pixel.
    float m_contrast_factor = 1.35f;
};
