#pragma once

#include "PostProcess/PostProcess.h"

#include "Additional/ImageEditable.h"

#include <memory>
#include <string>
#include <vector>

// "Aged": a warm monochrome print on vintage paper. The grey is darkened
// towards the edges by a vignette that follows the image's aspect, its
// contrast set by the one parameter, and multiplied by the brightness of the
// bundle paper "orv_vintage_2.jpg"; the shadows keep a trace of yellow.
//
// The paper is loaded for each run and released when the run ends. A missing
// paper reads as plain white (logged), so the look degrades to the toned
// vignette instead of a black picture.
class PP_Aged : public PostProcess {
public:
    static constexpr const char* kPaperName = "orv_vintage_2.jpg";

    PP_Aged(PostProcessOwner* owner, int index);
    ~PP_Aged() override;

    static constexpr std::string_view kName = "Aged";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Vintage"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", -0.75f, 0.5f, -0.25f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    void process_ended() override;

    // The vignette factor at (x, y) of a w x h image: 1.1 at the centre,
    // falling with the aspect-scaled distance to its floor 0.1.
    static float vignette(int x, int y, int w, int h);
    // The paper's colour at (u, v), bilinear, coordinates of 1 or more
    // wrapped; white for an empty paper.
    static RGBTriple samplePaper(const ImageEditable* paper, float u, float v);

    // The paper the current run reads (null when none is loaded); for tests.
    const ImageEditable* paper() const { return m_paper.get(); }

private:
    // One axis of a paper lookup: the pair of paper pixels and the weight of the second.
    struct PaperAxis {
        int i0 = 0;
        int i1 = 0;
        double f = 0;
    };
    // The pair and weight for coordinate c on a paper side of `size` pixels.
    static PaperAxis paperAxis(float c, int size);
    // The paper's colour between the pixels of two axes (a paper with pixels).
    static RGBTriple paperColour(const ImageEditable& paper, const PaperAxis& x, const PaperAxis& y);

    std::shared_ptr<const ImageEditable> m_paper;  // shared with the resource cache
    float m_contrast = 0;
    // Made by prepare_for_process for the spans: the squared vignette
    // offset of every column and row, and (with a paper) the paper axes of
    // every column and row.
    std::vector<double> m_offset_x2, m_offset_y2;
    std::vector<PaperAxis> m_paper_x, m_paper_y;
};
