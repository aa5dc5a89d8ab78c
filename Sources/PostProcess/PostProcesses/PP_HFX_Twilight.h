#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Twilight": a cold, burnt, half-desaturated image with a faint glow of the
// surroundings.
class PP_HFX_Twilight : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Twilight";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Hollywood FX"; }

    static constexpr PostProcessParameterTable kParameters{{"Brightness", 1.0f, 2.0f, 1.15f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same pixels, without a call per pixel.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;
    float m_overbright = 1.15f;  // copied once per run
};
