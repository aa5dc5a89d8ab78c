#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Alien Skin": the complementary hue, more saturated, with a contrast and
// a faint glow of the surroundings.
class PP_HFX_Avatar : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "Alien Skin"; }
    std::string get_categorie() const override { return "Hollywood FX"; }

    // "Contrast" 1.1..2, default 1.35.
    PostProcessParameter* param_1() override;

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    float m_contrast = 1.35f;  // copied once per run
};
