#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include "PostProcess/Additional/Texture.h"
#include <array>

#include <string>
#include <string_view>

// The photo blurred everywhere except in a sharp zone: around the effect
// centre ("Radial Blur", variant 0) or along a horizontal band, the miniature
// look ("Tilt-Shift" through the centre's row, variant 1; "Upper Tilt-Shift"
// along the top edge, 2; "Lower Tilt-Shift" along the bottom edge, 3). The
// blur radius grows with the distance from the sharp zone up to a maximum.
// The whole blur is made once per run into a texture; each pixel reads it (a
// preview blurs only the rows its grid reads).
class PP_RadialBlur : public PostProcess {
public:
    using PostProcess::PostProcess;
    ~PP_RadialBlur() override;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 4> kVariantNames{{
        "Radial Blur",
        "Tilt-Shift",
        "Upper Tilt-Shift",
        "Lower Tilt-Shift",
    }};
    std::string get_name() const override;
    std::string get_categorie() const override { return "Blur"; }
    bool isCenterSupported() const override { return m_type == 0 || m_type == 1; }

    // Range: the sharp zone's reach as a share of the longer side. Any
    // variant but "Radial Blur" as "Tilt-Shift".
    static constexpr std::array<PostProcessParameterTable, 2> kVariantParameters{{
        {{"Amount", 0.0f, 0.5f, 0.45f}, {"Range", 0.005f, 0.5f, 0.04f}},
        {{"Amount", 0.0f, 0.5f, 0.32f}, {"Range", 0.005f, 0.5f, 0.04f}},
    }};
    PostProcessParameterTable parameter_table() const override
    {
        return variantParameterTable(kVariantParameters, m_type, kVariantParameters[1]);
    }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    // The largest blur radius M for a width x height image with the Amount's
    // inverted value a (0.5 - Amount): a quarter of the shorter side divided
    // by 50 a (by about 1 when a is below 0.02), truncated, at least 1.
    static int max_blur_radius(int width, int height, float inverted_amount);
    // The focus distance F: the whole part of the longer side times Range.
    static int focus_distance(int width, int height, float range);

    // The blurred image of the running run; null outside a run. In a preview
    // only its rows y % step_y == 0 are the blur's.
    const Texture* texture() const { return mp_tex.get(); }

private:
    // The inverted Range of the last run; nothing reads it.
    float m_radius = 0;
    // The run's blurred image (A, R, G, B), made by prepare_for_process and
    // freed by process_ended, also after a cancel.
    TextureRef mp_tex;
};
