#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/Additional/ClampedBoxMean.h"

#include <memory>

#include <string>

// Six looks built from a pixel's neighbourhood: "Dark Contours on White",
// "Color Contours on Black", "Dark Engraving", "Art Contours",
// "Bumpmapping 1" and "Bumpmapping 2" (variants 0..5). Reads beyond the
// border repeat the edge pixels, so the border itself shows no edge.
class PP_Edges : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override;
    std::string get_categorie() const override;

    // Per variant: "Amount" (contours, engraving, bump maps) or "Brightness"
    // ("Art Contours"); none for a variant outside 0..5.
    PostProcessParameter* param_1() override;
    // "Contrast", "Brightness" or "Background" by variant; none for "Art
    // Contours" and variants outside 0..5.
    PostProcessParameter* param_2() override;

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
