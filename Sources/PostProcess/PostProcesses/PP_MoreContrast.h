#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Contrast" (not in the catalogue): a contrast around mid grey.
class PP_MoreContrast : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "Contrast"; }
    std::string get_categorie() const override { return "Hidden"; }

    // "Contrast" 0.4..2, default 1.5.
    PostProcessParameter* param_1() override;

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    float m_contrast = 1.5f;  // copied once per run
};
