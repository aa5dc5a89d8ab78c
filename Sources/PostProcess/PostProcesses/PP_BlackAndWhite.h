#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Grayscale": the grey 0.33 R + 0.59 G + 0.11 B with a contrast around mid grey.
class PP_BlackAndWhite : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Grayscale";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Black & White"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 0.4f, 2.0f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

private:
    float m_contrast = 1.0f;  // copied once per run
};
