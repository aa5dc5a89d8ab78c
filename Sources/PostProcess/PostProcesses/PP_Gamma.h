#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Gamma" (not in the catalogue): every channel raised to 1 / Gamma, at most 1.
class PP_Gamma : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "Gamma"; }
    std::string get_categorie() const override { return "Hidden"; }

    static constexpr PostProcessParameterTable kParameters{{"Gamma", 0.1f, 1.9f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

    // One channel: min(1, v^(1/gamma)), in double, rounded to float. A gamma
    // of 0 or below (only reachable from outside the slider) has no
    // exponent; it is taken as its limit from above: channels below 1 go to
    // 0 and 1 stays 1.
    static float apply(float v, float gamma);

private:
    // The parameter is read at every pixel in spirit; its value cannot change
    // during a run (the main screen waits for the worker before it changes
    // values), so it is copied once here to keep the pixel loop free of the
    // parameter object.
    float m_gamma = 1.0f;
};
