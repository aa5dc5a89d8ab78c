#pragma once

#include "PostProcess/PostProcesses/PP_SketchA.h"

// "Old Sketch": the pencil sketch drawn on yellowed paper
// ("orv_old_paper.jpg", stretched once over the image).
class PP_SketchF : public PP_SketchA {
public:
    static constexpr const char* kPaper = "orv_old_paper.jpg";

    PP_SketchF(PostProcessOwner* owner, int index);
    ~PP_SketchF() override;

    static constexpr std::string_view kName = "Old Sketch";
    std::string get_name() const override { return std::string(kName); }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    void process_ended() override;

    bool holdsPaper() const { return m_paper.holds(); }

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;
    Paper m_paper;
};
