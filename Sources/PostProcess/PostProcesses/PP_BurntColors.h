#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Burnt Colors": contrast 3a, then saturation 4a, both from the one Amount a.
class PP_BurntColors : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Burnt Colors";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Color Fantasy"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Amount", 0.3f, 1.5f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    float m_scale = 1.0f;  // copied once per run
};
