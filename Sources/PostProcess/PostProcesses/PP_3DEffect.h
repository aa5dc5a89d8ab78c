#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "3D Effect": a red/cyan stereo look. Green and blue stay in place while the
// red channel is taken from up to 20 pixels to the right ("Amount" x 20); the
// columns whose source lies past the right border repeat the last column.
class PP_3DEffect : public PostProcess {
public:
    PP_3DEffect(PostProcessOwner* owner, int index);
    ~PP_3DEffect() override;

    static constexpr std::string_view kName = "3D Effect";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "SFX"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Amount", 0.0f, 1.0f, 0.5f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

    // The shift of this run in pixels (20 x Amount).
    float shift() const { return m_amount; }

private:
    float m_amount = 0;
};
