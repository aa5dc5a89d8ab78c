#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Contrast" (not in the catalogue): a contrast around mid grey.
class PP_MoreContrast : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "Contrast"; }
    std::string get_categorie() const override { return "Hidden"; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 0.4f, 2.0f, 1.5f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    float m_contrast = 1.5f;  // copied once per run
};
