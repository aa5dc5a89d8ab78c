#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Test1" (not in the catalogue): a test effect that leaves the photo as it
// is. At run start it computes the integer hue and saturation of the sepia
// colour (162, 128, 101), which nothing reads.
class PP_Eff1 : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "Test1"; }
    std::string get_categorie() const override { return "Test"; }

    static constexpr PostProcessParameterTable kParameters{
        // Amount: unused by the pixel operation.
        {"Amount", 0.0f, 1.0f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

    int hue() const { return sepiaH; }
    int saturation() const { return sepiaS; }

private:
    int sepiaH = 0;
    int sepiaS = 0;
};
