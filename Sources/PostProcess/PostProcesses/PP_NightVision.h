#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Night Vision": pixels in dark neighbourhoods (mean grey of the 8 x 8 block
// around them at most 0.4) are brightened, the darker the more.
class PP_NightVision : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Night Vision";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "SFX"; }

    static constexpr PostProcessParameterTable kParameters{{"Amount", 1.0f, 10.0f, 5.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same pixels; neighbouring blocks share their column sums.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

    // The brightening factor for a neighbourhood grey g (already clamped to
    // 0..1): (g - 0.5)^2 x 3 x amount + 1 when g <= 0.4, else 1.
    static float factor(float g, float amount);

private:
    // Copied once per run. The second is the value of a second parameter
    // this effect does not have (0); nothing reads it. The working pixel is a
    // local of the pixel operation, so pixels can be computed on several threads.
    float m_param1v = 5.0f;
    float m_param2v = 0.0f;
};
