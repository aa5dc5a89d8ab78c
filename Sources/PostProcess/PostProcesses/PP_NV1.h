#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "PP_NV1" (not in the catalogue): an unfinished night-vision test effect. It
// has two parameters and copies them at run start, but its look was never
// written; the pixel operation passes the photo through unchanged rather
// than return an undefined colour.
class PP_NV1 : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "PP_NV1"; }
    std::string get_categorie() const override { return "Test"; }

    static constexpr PostProcessParameterTable kParameters{{"br", 0.0f, 0.5f, 0.22f}, {"contr", 1.0f, 2.0f, 1.2f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

    float contrastField() const { return m_contrast; }
    float gammaRangeField() const { return m_gamma_range; }

private:
    // Copied once per run ("br" and "contr", in that order); nothing reads them.
    float m_contrast = 0.22f;
    float m_gamma_range = 1.2f;
};
