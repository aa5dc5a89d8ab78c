#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "B&W Comics": a grey comic look: twelve ink levels that darken along
// edges, over a half-desaturated photo, with a contrast.
class PP_HFX_BWComics : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "B&W Comics";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Hollywood FX"; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 1.5f, 3.0f, 2.5f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

private:
    // The parameter's value. It cannot change during a run (the main screen
    // waits for the worker before it changes values), so it is read once
    // here instead of at every pixel; the result is the same.
    float m_contrast = 2.5f;
};
