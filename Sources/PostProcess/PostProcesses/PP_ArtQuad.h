#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Art Quad 1" .. "Art Quad 10" (variants 0..9): the whole photo at half
// size in each of the four quadrants, framed by plain borders along the
// outer edge (Width pixels) and the central cross (Width / 2 on each side):
// white, mid grey for variants 2, 8 and 9, black for variant 5, no border
// for variants 0 and 3. The catalogue does not list this class.
//
// The per-quadrant colour tints of the design are not built: which colour
// and blend each quadrant of each variant gets is not known, so every
// quadrant shows the photo as it is.
class PP_ArtQuad : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override;
    std::string get_categorie() const override { return "Art Quads"; }

    static constexpr PostProcessParameterTable kParameters{// Width: the border width in pixels.
                                                           {"Width", 5.0f, 30.0f, 10.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    // The Width for the run.
    float m_border = 0;
};
