#pragma once

#include "PostProcess/PostProcesses/PP_LensFilter.h"

#include <string>

// The mono lens: the photo is turned grey after the contrast and then tinted
// with the lens colour of the variant.
class PP_LensFilter_Hard : public PP_LensFilter {
public:
    using PP_LensFilter::PP_LensFilter;

    // "<colour> Lense Mono" for variants 0..9; any other "Lenses Mono".
    std::string get_name() const override;

    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
};
