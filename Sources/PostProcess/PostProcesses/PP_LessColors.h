#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Less Colors" (not in the catalogue): the colour moved toward (Saturation
// below 1) or away from (above 1) its grey 0.33 R + 0.59 G + 0.11 B.
class PP_LessColors : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "Less Colors"; }
    std::string get_categorie() const override { return "Hidden"; }

    static constexpr PostProcessParameterTable kParameters{{"Saturation", 0.0f, 2.5f, 0.5f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // Also for the variants, which change only the parameter's range.
    bool pixels_are_independent() const override { return true; }

protected:
    float m_saturation = 0.5f;  // copied once per run
};
