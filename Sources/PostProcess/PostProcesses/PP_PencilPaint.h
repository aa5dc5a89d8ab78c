#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Pencil Paint 2": the photo tinted by the paper colour, washed towards
// white by 1 - "Amount", and darkened along edges by the Sobel edge strength
// taken "Edges" pixels away.
class PP_PencilPaint : public PostProcess {
public:
    // The paper colour both pencil effects draw on: (232, 216, 178).
    static constexpr RGBTriple kPaper{232.0f / 255.0f, 216.0f / 255.0f, 178.0f / 255.0f};

    PP_PencilPaint(PostProcessOwner* owner, int index);
    ~PP_PencilPaint() override;

    static constexpr std::string_view kName = "Pencil Paint 2";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Art"; }
    bool isCanDifferResult() const override { return false; }
    float minimal_preview_size() const override { return 400.0f; }

    static constexpr PostProcessParameterTable kParameters{{"Edges", 1.0f, 7.0f, 3.0f}, {"Amount", 0.3f, 1.0f, 0.6f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;

    float m_inner_edge = 0;
    float m_outer_edge = 0;
};
