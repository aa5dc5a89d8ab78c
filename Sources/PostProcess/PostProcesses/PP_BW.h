#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Black and White": a hard black-and-white look: each channel gets a strong
// contrast, the mean of the three is overbrightened.
class PP_BW : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Black and White";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Black & White"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 0.5f, 5.0f, 4.0f},
                                                           {"Brightness", 1.0f, 5.0f, 3.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    // Copied once per run.
    float m_contrast = 4.0f;
    float m_overbright = 3.0f;
};
