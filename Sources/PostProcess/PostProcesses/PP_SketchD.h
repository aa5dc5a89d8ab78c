#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcesses/PP_SketchA.h"

#include <string>

// "Charcoal Sketch": the tone reduced to eight levels, contrasted, and laid
// over black charcoal paper ("Scetch_black.jpg", stretched once over the
// image), shifted by "Brightness". A missing paper reads as plain white
// (logged), as for every sketch.
class PP_SketchD : public PostProcess {
public:
    static constexpr const char* kPaper = "Scetch_black.jpg";

    PP_SketchD(PostProcessOwner* owner, int index);
    ~PP_SketchD() override;

    static constexpr std::string_view kName = "Charcoal Sketch";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Sketch"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 1.0f, 8.0f, 4.5f},
                                                           {"Brightness", -0.3f, 0.3f, 0.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    // The colour charcoal built on this class reads only the run's paper and values, too.
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    bool holdsPaper() const { return m_paper.holds(); }

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;

protected:
    // Per channel Lc + paper + brightness, before any clamp.
    void charcoal(int x, int y, float out[3], float own[3]) const;

    PP_SketchA::Paper m_paper;
    float m_contrast = 0;
    float m_brightness = 0;
};
