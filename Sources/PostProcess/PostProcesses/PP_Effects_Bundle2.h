#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <array>
#include <string>
#include <string_view>

// Four looks from the photo alone: "Night Vision Cam" (a green colour burn
// with a per-pixel flicker drawn from the C library's random(), so a run
// must visit its pixels serially to repeat from one seed), "Sanibel" and
// "Griffin" (contrast and brightness, an overlay colour, a warm multiplier)
// and "Mars" (a near two-level grey under a hard-light tint).
class PP_Effects_Bundle2 : public PostProcess {
public:
    PP_Effects_Bundle2(PostProcessOwner* owner, int index);
    ~PP_Effects_Bundle2() override;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 4> kVariantNames{{"Night Vision Cam", "Sanibel", "Mars", "Griffin"}};
    std::string get_name() const override;
    std::string get_categorie() const override;

    static constexpr std::array<PostProcessParameterTable, 4> kVariantParameters{{
        {{"Brightness", 1.0f, 3.0f, 1.5f}},
        {{"Contrast", 1.0f, 3.0f, 1.2f}, {"Brightness", 0.0f, 0.5f, 0.2f}},
        {{"Contrast", 1.0f, 10.0f, 4.0f}},
        {{"Contrast", 1.0f, 3.0f, 1.2f}, {"Brightness", 0.0f, 0.5f, 0.2f}},
    }};
    PostProcessParameterTable parameter_table() const override
    {
        return variantParameterTable(kVariantParameters, m_type);
    }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // All but "Night Vision Cam", whose flicker takes the random numbers in
    // the order of the column loop.
    bool pixels_are_independent() const override { return m_type != 0; }
    // Night Vision Cam's draws: whether the pixel flickers, and how much.
    int random_values_per_pixel() const override { return m_type == 0 ? 2 : 0; }
    void draw_pixel_values(int32_t* values) override;
    RGBTriple process_pixel_from_values(int x, int y, const int32_t* values) override;
    // "Sanibel" and "Griffin" look each channel up in a table by byte.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;

    // The looks without the flicker (Night Vision Cam's colour burn before it).
    static RGBTriple look(int type, const RGBTriple& c, float p1, float p2);

private:
    // Whether every channel of the look depends on that channel alone.
    bool looksPerChannel() const { return m_type == 1 || m_type == 3; }

    float m_prm1 = 0;
    float m_prm2 = 0;
    // For the looks per channel: the look of every byte, by channel, made by
    // prepare_for_process.
    std::array<std::array<float, 256>, 3> m_channels{};
};
