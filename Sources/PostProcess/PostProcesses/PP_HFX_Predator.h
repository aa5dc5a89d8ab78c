#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Predator Vision": a false-colour heat map of the brightness: blue, cyan,
// green, yellow and, for near-white only, red.
class PP_HFX_Predator : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Predator Vision";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Hollywood FX"; }

    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same pixels, without a call per pixel.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;
};
