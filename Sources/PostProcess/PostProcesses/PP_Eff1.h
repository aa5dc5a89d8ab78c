#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// Integer RGB to HSV on bytes 0..255: v the largest channel, s = 255 (max -
// min) / v and the hue 60 degrees a sector from the largest channel (red on
// a tie with green or blue, green on a tie with blue), each rounded to the
// nearest whole number, the hue in 0..359 and -1 for a grey. Nothing is
// written when any output pointer is null.
void getHsv2(int r, int g, int b, int* h, int* s, int* v);

// "Test1" (not in the catalogue): a test effect that leaves the photo as it
// is. At run start it computes the integer hue and saturation of the sepia
// colour (162, 128, 101) with getHsv2, which nothing reads.
class PP_Eff1 : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "Test1"; }
    std::string get_categorie() const override { return "Test"; }

    static constexpr PostProcessParameterTable kParameters{// Amount: unused by the pixel operation.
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
