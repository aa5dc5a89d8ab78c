#pragma once

#include "PostProcess/Additional/Texture.h"
#include "PostProcess/PostProcess.h"

#include <string>

// "Neon Light": the photo lit only along its edges. Each channel is
// multiplied by the inverse of the blurred edge map (white on flat areas,
// dark along edges), so flat areas go black and edges glow in their own
// colour, scaled by Brightness.
class PP_ArtFilter3 : public PostProcess {
public:
    using PostProcess::PostProcess;
    ~PP_ArtFilter3() override;

    static constexpr std::string_view kName = "Neon Light";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Glow"; }

    static constexpr PostProcessParameterTable kParameters{{"Brightness", 1.0f, 5.0f, 2.0f},
                                                           // Blur: a larger value gives a thinner glow.
                                                           {"Blur", 0.5f, 1.0f, 0.7f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    // The edge-map blur radius for a width x height image: m / (Blur x 200),
    // m the shorter side, truncated, at least 1.
    static int blur_radius(int width, int height, float blur);

    // The blurred edge map of the running run; null outside a run.
    const Texture* texture() const { return mp_tex.get(); }

private:
    // Copied from the parameters for the run.
    float m_scale = 0;
    float m_scale2 = 0;
    // The run's blurred edge map, made by prepare_for_process and freed by
    // process_ended, also after a cancel.
    TextureRef mp_tex;
};
