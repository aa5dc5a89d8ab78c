#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <string>

// The colour-stroke hue functions read these process-wide values.
// g_cs_saturation: the colour boost of the last colour-stroke run (1.0 until
// one runs); written by PP_CS::prepare_for_process, read per pixel by the
// functions below (a PP_CS run reads its own copy of the value).
extern float g_cs_saturation;
// Scale of every colour stroke's tolerance; 1.0, never changed.
extern float g_color_tolerance_scale;

// The finished colour-stroke pixel (x, y) of the current image for one
// target hue: colours near the target keep a boosted colour, the rest turn
// grey, with a linear fade between; then a contrast of 1.4.
RGBTriple get_pixel_cs_red(int x, int y);
RGBTriple get_pixel_cs_green(int x, int y);
RGBTriple get_pixel_cs_blue(int x, int y);
RGBTriple get_pixel_cs_yellow(int x, int y);
RGBTriple get_pixel_cs_magenta(int x, int y);
RGBTriple get_pixel_cs_cyan(int x, int y);

// Colour strokes: keeps the colours near one hue and turns everything else grey.
class PP_CS : public PostProcess {
public:
    using PostProcess::PostProcess;

    // Variants 0..5: "Red Stroke", "Green Stroke", "Blue Stroke",
    // "Yellow Stroke", "Magenta Stroke", "Cyan Stroke"; any other "CS"
    // (which leaves the photo as it is).
    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 6> kVariantNames{
        {"Red Stroke", "Green Stroke", "Blue Stroke", "Yellow Stroke", "Magenta Stroke", "Cyan Stroke"}};
    std::string get_name() const override;
    std::string get_categorie() const override { return "Tintaro"; }

    static constexpr PostProcessParameterTable kParameters{// Saturation: the boost of the kept colours.
                                                           {"Saturation", 1.7f, 4.0f, 2.1f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

private:
    // Copied once per run. The pixels read this copy rather than
    // g_cs_saturation, so that another colour-stroke run starting meanwhile
    // cannot change the boost of this one.
    float m_saturation = 2.1f;
};
