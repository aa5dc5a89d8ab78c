#pragma once

#include "PostProcess/PostProcesses/PP_LensFilter.h"

#include <string>

// The mono lens: the photo is turned grey after the contrast and then tinted
// with the lens colour of the variant.
class PP_LensFilter_Hard : public PP_LensFilter {
public:
    using PP_LensFilter::PP_LensFilter;

    // The variant names, by set_type value, the lens colours of
    // PP_LensFilter's; any other variant is "Lenses Mono".
    static constexpr std::array<std::string_view, 10> kVariantNames{{
        "Red Lense Mono",
        "Green Lense Mono",
        "Blue Lense Mono",
        "Lilac Lense Mono",
        "Violet Lense Mono",
        "Pink Lense Mono",
        "Orange Lense Mono",
        "Yellow Lense Mono",
        "Light Green Lense Mono",
        "Turquoise Lense Mono",
    }};
    std::string get_name() const override;

    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
};
