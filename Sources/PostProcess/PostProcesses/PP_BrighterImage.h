#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Brightness" (not in the catalogue): every channel times the Brightness value.
class PP_BrighterImage : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "Brightness"; }
    std::string get_categorie() const override { return "Hidden"; }

    static constexpr PostProcessParameterTable kParameters{{"Brightness", 0.1f, 3.0f, 1.4f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    float m_brightness = 1.4f;  // copied once per run
};
