#pragma once

#include "Additional/ImageEditable.h"
#include "PostProcess/PostProcesses/PP_SketchA.h"

#include <memory>

// "Color Pencil Sketch": the photo's own colours, lifted by a tone curve,
// showing through the dark strokes of tinted hatching textures on white,
// with ink lines where a pixel is darker than its surroundings.
//
// The tone curve is the red byte of "gradient.png" read at the tone's byte
// index i (pixels in row order) divided by i. An index past the curve's last
// pixel uses the last pixel, and a missing curve leaves the colours as they
// are (logged).
class PP_SketchB : public PP_SketchA {
public:
    static constexpr const char* kCross = "Scpaper-crs1_2x.jpg";
    static constexpr const char* kOblique = "Scpaper-obl1_2x.jpg";
    static constexpr const char* kVertical = "Scpaper-vert21_2x.jpg";
    static constexpr const char* kGradient = "gradient.png";

    PP_SketchB(PostProcessOwner* owner, int index);
    ~PP_SketchB() override;

    static constexpr std::string_view kName = "Color Pencil Sketch";
    std::string get_name() const override { return std::string(kName); }

    static constexpr PostProcessParameterTable kParameters{{"Edges", 1.0f, 10.0f, 1.0f},
                                                           // Contrast: its inverted value is the stroke contrast.
                                                           {"Contrast", 1.0f, 5.0f, 2.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    void process_ended() override;

    bool holdsGradient() const { return bool(m_gradient); }

    // The tone-curve factor of the curve at byte index i (i >= 1): the red
    // byte of pixel min(i, count - 1) over i; 1 without a curve.
    static float curveRatio(const ImageEditable* gradient, int i);

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;

    std::shared_ptr<const ImageEditable> m_gradient;  // shared with the resource cache
    float m_kappa = 0;
};
