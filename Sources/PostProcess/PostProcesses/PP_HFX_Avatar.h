#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Alien Skin": the complementary hue, more saturated, with a contrast and
// a faint glow of the surroundings.
class PP_HFX_Avatar : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Alien Skin";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Hollywood FX"; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 1.1f, 2.0f, 1.35f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    float m_contrast = 1.35f;  // copied once per run
};
