#pragma once

#include "PostProcess/Additional/Texture.h"
#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <array>
#include <string>
#include <string_view>

// "Blur", "Horizontal Blur" and "Vertical Blur" (variants 0, 1, 2): a box
// blur of the whole photo, made once per run into a texture the pixels then
// read (a preview blurs only the rows its grid reads). The radius follows the
// shorter side, so a preview and a full-size run look alike; a larger Amount
// gives a larger radius.
class PP_Blur : public PostProcess {
public:
    using PostProcess::PostProcess;
    ~PP_Blur() override;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 3> kVariantNames{{"Blur", "Horizontal Blur", "Vertical Blur"}};
    std::string get_name() const override;
    std::string get_categorie() const override { return "Blur"; }

    static constexpr PostProcessParameterTable kParameters{{"Amount", 0.05f, 1.0f, 0.5f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    // The blur radius for a width x height image at the given Amount:
    // m / (q x 120) with m the shorter side and q = 1.05 - Amount (the
    // parameter's inverted value), truncated, at least 1.
    static int blur_radius(int width, int height, float inverted_amount);

    // The blurred copy of the running run; null outside a run. In a preview
    // only its rows y % step_y == 0 are the blur's.
    const Texture* texture() const { return mp_tex.get(); }

private:
    // The run's blurred copy of the current image (A, R, G, B), made by
    // prepare_for_process and freed by process_ended, also after a cancel.
    TextureRef mp_tex;
};
