#pragma once

#include "PostProcess/PostProcesses/PP_Tritone.h"

#include <string>

// "Tritone 2": the tritone mapping onto dark red, white and dark blue.
class PP_Tritone2 : public PP_Tritone {
public:
    using PP_Tritone::PP_Tritone;

    static constexpr std::string_view kName = "Tritone 2";
    std::string get_name() const override { return std::string(kName); }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 0.1f, 3.0f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    Tones tones() const override;
};
