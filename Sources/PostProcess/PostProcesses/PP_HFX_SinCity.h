#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "B&W&Red Comics": a contrasty grey in which strong reds show through.
class PP_HFX_SinCity : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "B&W&Red Comics";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Hollywood FX"; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 1.0f, 3.0f, 1.7f},
                                                           // Saturation: the boost of the reds that show.
                                                           {"Saturation", 1.0f, 3.0f, 2.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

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
