#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Solarize": each channel's distance from mid grey, doubled, with a contrast:
// black and white both become light, mid grey dark.
class PP_Solarization : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Solarize";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Color Fantasy"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 0.5f, 2.0f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    // The parameter's value, constant during a run; read once here. The
    // working pixel is a local of the pixel operation, not a field, so that
    // pixels can be computed on several threads.
    float m_contrast = 1.0f;
};
