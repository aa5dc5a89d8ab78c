#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "B&W&Red Comics": a contrasty grey in which strong reds show through.
class PP_HFX_SinCity : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "B&W&Red Comics"; }
    std::string get_categorie() const override { return "Hollywood FX"; }

    // "Contrast" 1..3, default 1.7.
    PostProcessParameter* param_1() override;
    // "Saturation" 1..3, default 2: the boost of the reds that show.
    PostProcessParameter* param_2() override;

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    // The parameters' values. They cannot change during a run (the main
    // screen waits for the worker before it changes values), so they are
    // read once here instead of at every pixel; the result is the same.
    float m_contrast = 1.7f;
    float m_saturation = 2.0f;
};
