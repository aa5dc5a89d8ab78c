#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Symmetry Quad": copies the top-left quarter onto the other three quarters, mirrored about column W div 2 and row H div 2, so the photo becomes symmetric. Column
// (row) hw + k shows column (row) hw - k; an odd size is exactly symmetric, an
// even one never shows column (row) 0 on the far side.
class PP_SimmetryQuad : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Symmetry Quad";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Symmetry"; }
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }
};
