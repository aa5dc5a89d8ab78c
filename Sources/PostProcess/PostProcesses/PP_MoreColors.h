#pragma once

#include "PostProcess/PostProcesses/PP_LessColors.h"

#include <string>

// "Saturation" (not in the catalogue): the Less Colors operation with a
// default that saturates.
class PP_MoreColors : public PP_LessColors {
public:
    using PP_LessColors::PP_LessColors;

    std::string get_name() const override { return "Saturation"; }

    // "Saturation" 0..3, default 2.2.
    PostProcessParameter* param_1() override;
};
