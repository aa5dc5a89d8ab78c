#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "B&W Grained": a contrast-adjusted grey with film grain. The grain only
// lightens: each pixel adds up to half the "Grain" value, scaled by a byte
// drawn from the C library's rand(), so repeated renders differ unless the
// generator is seeded alike. It draws one number per pixel in the loop's
// order, so a run must visit its pixels serially to be repeatable.
class PP_BWGrained : public PostProcess {
public:
    PP_BWGrained(PostProcessOwner* owner, int index);
    ~PP_BWGrained() override;

    static constexpr std::string_view kName = "B&W Grained";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Black & White"; }

    static constexpr PostProcessParameterTable kParameters{{"Grain", 0.0f, 1.0f, 0.5f}, {"Contrast", 0.0f, 1.0f, 0.5f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The one draw of a pixel, its grain.
    int random_values_per_pixel() const override { return 1; }
    bool pixel_values_are_draws() const override { return true; }
    RGBTriple process_pixel_from_values(int x, int y, const int32_t* values) override;
    void process_span_from_values(int x, int y, int count, const int32_t* values, size_t stride,
                                  RGBTriple* out) override;

    // The grey of a pixel of mean L with grain byte n (0..255).
    static float grainedGrey(float L, float grain, float contrast, int n);

private:
    RGBTriple grainedPixel(int x, int y, const int32_t* values) const;
    float m_grain = 0;
    float m_contrast = 0;
};
