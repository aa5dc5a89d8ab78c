#pragma once

#include "PostProcess/PostProcesses/PP_LessColors.h"

#include <string>

// "Saturation" (not in the catalogue): the Less Colors operation with a
// default that saturates.
class PP_MoreColors : public PP_LessColors {
public:
    using PP_LessColors::PP_LessColors;

    std::string get_name() const override { return "Saturation"; }

    static constexpr PostProcessParameterTable kParameters{{"Saturation", 0.0f, 3.0f, 2.2f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }
};
