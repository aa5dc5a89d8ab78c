#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <string>

// Seven hue shifts ("Hue Blue" ... "Hue Red"), one per variant: the pixel's
// hue is turned by a fixed offset and the result mixed with the original by
// Amount (1 the shifted colour, below 1 a mix, above 1 beyond it).
class PP_Hue : public PostProcess {
public:
    using PostProcess::PostProcess;

    // The variant names, by set_type value; any other variant is "none".
    static constexpr std::array<std::string_view, 7> kVariantNames{
        {"Hue Blue", "Hue Green", "Hue Pink", "Hue Turquoise", "Hue Purple", "Hue Yellow", "Hue Red"}};
    std::string get_name() const override;
    std::string get_categorie() const override { return "Hue"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Amount", 0.1f, 2.0f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same pixels, without a call per pixel.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }

    // The hue offset of a variant (a full turn is 1); 0 for unknown variants.
    static float hueOffset(int type);

private:
    // The result for photo colour c: process_pixel and process_span share it.
    RGBTriple look(const RGBTriple& c) const;
    float m_amount = 1.0f;  // copied once per run
};
