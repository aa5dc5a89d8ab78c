#pragma once

#include "PostProcess/PostProcesses/PP_Tritone.h"

#include <string>

// "Tritone 2": the tritone mapping onto dark red, white and dark blue.
class PP_Tritone2 : public PP_Tritone {
public:
    using PP_Tritone::PP_Tritone;

    std::string get_name() const override { return "Tritone 2"; }

    // "Contrast" 0.1..3, default 1.
    PostProcessParameter* param_1() override;

    Tones tones() const override;
};
