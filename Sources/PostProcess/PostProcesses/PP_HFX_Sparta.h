#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Sparta": a desaturated, contrasty image under a warm bronze overlay.
class PP_HFX_Sparta : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Sparta";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Hollywood FX"; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 1.2f, 2.0f, 1.35f},
                                                           {"Brightness", 1.0f, 2.0f, 1.2f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same pixels, without a call per pixel.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;
    // Copied once per run.
    float m_contrast = 1.35f;
    float m_overbright = 1.2f;
};
