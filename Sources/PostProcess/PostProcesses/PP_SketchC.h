#pragma once

#include "PostProcess/PostProcesses/PP_SketchA.h"

// "Pen Sketch": the hatching sketch in blue ink. The tone is contrasted
// ("Contrast"), the strokes and ink lines are mixed in, and the grey runs
// through a blue ramp (white stays white, mid tones turn blue) shifted by
// "Brightness". The hatching repeats three times across the image and the
// ink lines are taken five units of the image's edge scale away.
class PP_SketchC : public PP_SketchA {
public:
    PP_SketchC(PostProcessOwner* owner, int index);
    ~PP_SketchC() override;

    static constexpr std::string_view kName = "Pen Sketch";
    std::string get_name() const override { return std::string(kName); }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 1.0f, 8.0f, 4.5f},
                                                           {"Brightness", -0.3f, 0.3f, 0.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;

    // The blue ink ramp of a grey g, shifted by b and clamped.
    static RGBTriple inkRamp(float g, float b);

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;
    float m_brightness = 0;
};
