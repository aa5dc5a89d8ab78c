#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Test Scanner": a 10 x 10 median filter by grey, a test effect the
// catalogue does not list.
class PP_TestScanner : public PostProcess {
public:
    PP_TestScanner(PostProcessOwner* owner, int index);
    ~PP_TestScanner() override;

    std::string get_name() const override { return "Test Scanner"; }
    std::string get_categorie() const override { return "Test Scanner"; }
    int get_num_passes() const { return 1; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

    // The colour of the block x - radius .. x + radius - 1, y - radius ..
    // y + radius - 1 (pixels outside the image count as black) whose grey
    // (R + G + B) / 255 / 3 ranks in the middle: entry n / 2 of the n pixels
    // sorted by grey. Radius 1..5; others are held to that range.
    static RGBTriple do_median_filer(int x, int y, int radius);

private:
    float po = 0;
    float kernel = 0;  // 1.5, or 2 on images larger than 800 pixels a side; nothing reads it
};
