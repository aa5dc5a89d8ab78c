#pragma once

#include "PostProcess/PostProcess.h"

#include "PostProcess/Additional/ExactDivider.h"

#include <string>
#include <vector>

// "Noise": every pixel takes the colour of a randomly displaced neighbour
// and a random brightness factor. Draws three numbers per pixel from the C
// library's random(), so its result differs from run to run.
class PP_ArtNoise : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Noise";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "SFX"; }

    static constexpr PostProcessParameterTable kParameters{
        // Amount: the displacement, in 1/500 of the image's smaller side.
        {"Amount", 1.0f, 40.0f, 10.0f},
        // Gamma Dispersion: the brightness factor lies in 1 - g .. 1 + g.
        {"Gamma Dispersion", 0.0f, 0.6f, 0.2f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The three draws of a pixel (offset across, offset down, brightness).
    int random_values_per_pixel() const override { return 3; }
    bool pixel_values_are_draws() const override { return true; }
    RGBTriple process_pixel_from_values(int x, int y, const int32_t* values) override;
    void process_span_from_values(int x, int y, int count, const int32_t* values, size_t stride,
                                  RGBTriple* out) override;

    // The displacement radius in pixels for an Amount on a w x h image: the
    // whole part of amount / 500 x min(w, h), never negative and never beyond
    // the image (a negative radius would make the random draw divide by zero
    // or less; a larger one only falls back on the pixel itself).
    static int radiusFor(int amount, int w, int h);

private:
    RGBTriple noisyPixel(int x, int y, const int32_t* values) const;
    // Copied once per run by prepare_for_process; read-only in the pixel loop.
    int m_noise_radius = 10;
    float m_gamma_range = 0.2f;
    int m_radius_px = 0;
    // A draw's offset 0 .. 2 r: the draw modulo 2 r + 1, without a hardware
    // division per draw.
    ExactDivider m_offset_divider{1, 1};
    int offset(int32_t draw) const
    {
        const uint64_t n = uint64_t(draw);
        return static_cast<int>(n - m_offset_divider(n) * m_offset_divider.divisor());
    }
    // The brightness factor 1 - g + (k / 5000) 2 g for every remainder k of
    // a draw modulo 5001.
    static constexpr int kBrightnessSteps = 5001;
    std::vector<float> m_brightness;
};
