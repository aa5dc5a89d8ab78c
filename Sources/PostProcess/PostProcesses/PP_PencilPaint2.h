#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Pencil Paint": the paper colour, darkened where the edge strength at a
// distance of "Size" + 2 pixels exceeds the strength at 2 pixels, lightened
// where it falls short. A flat area is the plain paper.
class PP_PencilPaint2 : public PostProcess {
public:
    PP_PencilPaint2(PostProcessOwner* owner, int index);
    ~PP_PencilPaint2() override;

    static constexpr std::string_view kName = "Pencil Paint";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Art"; }
    bool isCanDifferResult() const override { return false; }

    static constexpr PostProcessParameterTable kParameters{{"Size", 1.0f, 8.0f, 4.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

    // The edge distance of this run ("Size" + 2).
    float innerEdge() const { return m_inner_edge; }

private:
    float m_inner_edge = 0;
    float m_outer_edge = 0;  // the class has no second parameter; stays 0
};
