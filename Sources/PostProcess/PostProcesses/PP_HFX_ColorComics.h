#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Color Comics": the comic look in colour: Posterize ink levels that darken
// along edges, over a half-desaturated photo, with a contrast per channel.
class PP_HFX_ColorComics : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Color Comics";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Hollywood FX"; }

    static constexpr PostProcessParameterTable kParameters{// Posterize: the number of ink levels.
                                                           {"Posterize", 3.0f, 16.0f, 12.0f},
                                                           {"Contrast", 1.2f, 3.0f, 1.3f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

    // The level count a run uses for a Posterize value: its whole part, at
    // least 1. A value below 1 (from outside the slider's range) would divide
    // by zero; one level is the coarsest meaningful ink.
    static int levelsFor(float posterize);

private:
    // Copied once per run.
    int m_posterize = 12;
    float m_contrast = 1.3f;
};
