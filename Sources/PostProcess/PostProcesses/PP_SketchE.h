#pragma once

#include "PostProcess/PostProcesses/PP_SketchD.h"

// "Color Charcoal Sketch": the charcoal sketch combined with the photo's own
// colours by soft light, so the drawing keeps the photo's hues.
class PP_SketchE : public PP_SketchD {
public:
    PP_SketchE(PostProcessOwner* owner, int index);
    ~PP_SketchE() override;

    static constexpr std::string_view kName = "Color Charcoal Sketch";
    std::string get_name() const override { return std::string(kName); }

    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;

    // The soft-light mix of charcoal value V (not below 0) with the photo's
    // channel o, limited to at most 1.
    static float softLight(float V, float o);

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;
};
