#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "X-ray": the inverted grey of the photo tinted a cold blue-white, with a
// strong contrast.
class PP_XRay : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "X-ray";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "SFX"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 0.5f, 5.0f, 4.0f},
                                                           {"Brightness", 0.3f, 2.0f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    // Copied once per run.
    float m_contrast = 4.0f;
    float m_overbright = 1.0f;
};
