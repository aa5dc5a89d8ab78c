#pragma once

#include "PostProcess/Additional/IntegerHsv.h"
#include "PostProcess/PostProcess.h"

#include <array>
#include <string>

// "Sepia": the grey of the photo coloured with the hue and saturation of the
// sepia colour (162, 128, 101), mixed with the photo by Amount.
class PP_Sepia : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Sepia";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Vintage"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Amount", 0.0f, 1.1f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same pixels, without a call per pixel.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

    int hue() const { return sepiaH; }
    int saturation() const { return sepiaS; }

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;
    // Set once per run by prepare_for_process.
    int sepiaH = 0;
    int sepiaS = 0;
    float m_amount = 1.0f;
    // The sepia colour of each whole grey 0..255 (hsvToRGB of the run's hue
    // and saturation at that value, / 255): the pixel's only dependence on
    // the HSV routine, so it is worked out once per grey, not per pixel.
    std::array<RGBTriple, 256> m_tone{};
};
