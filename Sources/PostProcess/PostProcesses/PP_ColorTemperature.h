#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <string>

// Six white-balance shifts toward a black-body colour, from "Cold Blue" to
// "Hot Yellow". The channel multipliers come from one row of the black-body
// table: the reciprocals of the row, scaled so that the smallest is 1.
class PP_ColorTemperature : public PostProcess {
public:
    using PostProcess::PostProcess;

    // Variants 0..5: "Cold Blue", "Cool Blue", "Cool", "Warm", "Warm Yellow",
    // "Hot Yellow"; any other "none" (with the row of "Cold Blue").
    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 6> kVariantNames{
        {"Cold Blue", "Cool Blue", "Cool", "Warm", "Warm Yellow", "Hot Yellow"}};
    std::string get_name() const override;
    std::string get_categorie() const override { return "Color Temperature"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{// Amount: how much of the shift is applied.
                                                           {"Amount", 0.1f, 2.0f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

    // The row of the black-body table a variant reads (0 for unknown variants).
    static int tableRow(int type);
    // The black-body colour of a table row (rows 0, 10, 18, 30, 50 and 80 are
    // the ones the variants read; other rows give row 0's colour).
    static RGBTriple blackBodyWhiteBalance(int row);
    // The per-channel multipliers of a variant: the row's reciprocals divided
    // by their smallest, so the smallest is exactly 1.
    static RGBTriple multipliers(int type);

    RGBTriple rgbMultipliers() const { return m_rgb_mult; }

private:
    // Set once per run by prepare_for_process; read-only in the pixel loop.
    float m_float_param1 = 1.0f;
    RGBTriple m_rgb_mult{1.0f, 1.0f, 1.0f};
};
