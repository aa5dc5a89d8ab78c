#pragma once

#include "PostProcess/Additional/ClampedBoxMean.h"
#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <memory>

#include <array>

#include <string>
#include <string_view>

// Six looks built from a pixel's neighbourhood: "Dark Contours on White",
// "Color Contours on Black", "Dark Engraving", "Art Contours",
// "Bumpmapping 1" and "Bumpmapping 2" (variants 0..5). Reads beyond the
// border repeat the edge pixels, so the border itself shows no edge.
class PP_Edges : public PostProcess {
public:
    using PostProcess::PostProcess;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 6> kVariantNames{{
        "Dark Contours on White",
        "Color Contours on Black",
        "Dark Engraving",
        "Art Contours",
        "Bumpmapping 1",
        "Bumpmapping 2",
    }};
    std::string get_name() const override;
    std::string get_categorie() const override;

    static constexpr std::array<PostProcessParameterTable, 6> kVariantParameters{{
        {{"Amount", 2.0f, 8.0f, 3.0f}, {"Contrast", 0.2f, 2.0f, 1.0f}},
        {{"Amount", 2.0f, 8.0f, 3.0f}, {"Brightness", 2.0f, 20.0f, 8.0f}},
        {{"Amount", 1.0f, 5.0f, 2.0f}, {"Background", 0.0f, 0.7f, 0.5f}},
        {{"Brightness", 3.0f, 25.0f, 7.0f}},
        {{"Amount", 1.0f, 5.0f, 2.0f}, {"Background", 0.0f, 0.7f, 0.5f}},
        {{"Amount", 1.0f, 5.0f, 2.0f}, {"Background", 0.0f, 0.7f, 0.5f}},
    }};
    PostProcessParameterTable parameter_table() const override
    {
        return variantParameterTable(kVariantParameters, m_type);
    }

    void prepare_for_process() override;
    void process_ended() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }
    // The contour looks, "Art Contours" and the reliefs compute their
    // neighbourhoods for several pixels of the row at once; the first bump
    // map goes pixel by pixel.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;

private:
    // Copied from the parameters for the run; the pixels read only these.
    float m_float_param1 = 0;
    float m_float_param2 = 0;
    // The contour looks' box means when the box is wider than the span
    // path takes (only from an Amount beyond the slider): constant time per
    // pixel whatever the distance. Made for the run, freed at its end.
    std::unique_ptr<ClampedBoxMean> m_wide_box_means;
};

// The channel-wise minimum and maximum of the current image over columns
// min(x0, x1) up to but excluding max(x0, x1) and the same rows, reads
// clamped into the image. An empty range (or no current image) leaves
// min = (1, 1, 1) and max = (0, 0, 0).
void get_flat_min_max(int x0, int y0, int x1, int y1, RGBTriple& min, RGBTriple& max);
