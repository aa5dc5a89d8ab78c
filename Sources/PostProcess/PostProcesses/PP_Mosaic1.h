#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <array>

#include <string>
#include <string_view>

// Square cells of one colour, anchored at (0, 0): each cell shows the colour
// of its top-left pixel. "Mosaic" (variant 0) also darkens the seams between
// cells by how much the neighbouring cells differ in grey, like grout between
// tiles; the "Pixelate" variants leave them plain.
//
// "Pixelization" counts cells along the longer side of the photo: the cell
// side is max(W, H) div Pixelization, at least 1 pixel (a small preview with
// a large count would otherwise get 0-pixel cells). A variant outside 0..3
// takes the parameter itself as the cell side.
class PP_Mosaic1 : public PostProcess {
public:
    using PostProcess::PostProcess;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 4> kVariantNames{{"Mosaic", "Pixelate 1", "Pixelate", "Pixelate 3"}};
    std::string get_name() const override;
    std::string get_categorie() const override { return "SFX"; }

    // Any other variant starts at the finest pixelization.
    static constexpr std::array<PostProcessParameterTable, 4> kVariantParameters{{
        {{"Pixelization", 10.0f, 300.0f, 80.0f}},
        {{"Pixelization", 10.0f, 300.0f, 130.0f}},
        {{"Pixelization", 10.0f, 300.0f, 80.0f}},
        {{"Pixelization", 10.0f, 300.0f, 40.0f}},
    }};
    PostProcessParameterTable parameter_table() const override
    {
        return variantParameterTable(kVariantParameters, m_type, {{"Pixelization", 10.0f, 300.0f, 10.0f}});
    }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

    // The cell side in pixels that a run of variant `type` on a
    // width x height image with the given Pixelization uses.
    static int cell_side(int type, int width, int height, float pixelization);
    // The cell side of the last prepared run.
    int cellSide() const { return m_cell; }

private:
    // Set by prepare_for_process for the run; read only by the pixel loop.
    int m_pixel_size = 0;
    int m_cell = 1;
};

// Seam strength 0..1 at (x, y) for cells of side `cell`: the Sobel magnitude
// of the grey (R + G + B) / 3 of the cells (their top-left pixels) around
// the eight neighbours at `distance`. 0 inside a cell, and 0 when any
// neighbour or its cell lies outside the image (so the outermost ring of
// the image has no seam). With `jitter` each neighbour's
// distance is drawn from jitter_min..jitter_max (the C library's random()).
float do_mosaic_edge_detection(int x, int y, float distance, bool jitter, float jitter_min, float jitter_max, int cell);
