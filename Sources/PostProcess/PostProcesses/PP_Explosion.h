#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Explosion": a zoom blur toward the effect centre. Each pixel is the mean
// of sixteen samples on the line from it toward the centre; the line's length
// grows with the square of the distance from the centre (Radius sets how fast
// it reaches its full length of 15 x Amount pixels). Samples that leave the
// image are dropped; the centre pixel itself keeps its colour.
class PP_Explosion : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Explosion";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Blur"; }
    bool isCenterSupported() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Amount", 2.0f, 25.0f, 10.0f},
                                                           {"Radius", 1.0f, 10.0f, 5.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

    // The distance factor f = d / max(width, height) of a pixel at whole
    // distance d from the centre (d the truncated length of (dx, dy)).
    static float distance_factor(int dx, int dy, int width, int height);
    // The blur length factor v = radius x f^2, clamped to 0..1.
    static float blur_length(float f, float radius);

private:
    // process_pixel for the four pixels (x + k step, y), k < 4, side by side.
    void blur_four(int x, int step, int y, RGBTriple* out) const;

    // Copied from the parameters for the run.
    float m_blur_scale = 0;
    float m_canter_radius = 0;
    // The effect centre in pixels, fixed for the run.
    int m_cx = 0;
    int m_cy = 0;
};
