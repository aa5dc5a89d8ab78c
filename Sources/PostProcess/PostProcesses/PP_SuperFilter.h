#pragma once

#include "PostProcess/PostProcess.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The adjust filter: gamma, contrast, saturation, hue and brightness in one
// pass. It stands outside the catalogue and exposes its five parameters
// through params() (param_1 / param_2 stay null, so none of its values are
// saved in the user defaults and it gets no ordinary sliders).
//
// Per pixel the stages run in the order gamma, saturation, contrast, hue,
// brightness (not the order of the indices), and a stage whose value equals
// its default exactly is skipped: applying an identity stage would still
// round the channels, so skipping keeps an untouched image byte for byte.
class PP_SuperFilter : public PostProcess {
public:
    // Indices of params(); the adjust panel addresses the parameters by them.
    enum Index : size_t { Gamma = 0, Contrast = 1, Saturation = 2, Hue = 3, Brightness = 4, Count = 5 };

    using PostProcess::PostProcess;

    std::string get_name() const override { return "Super Filter"; }
    std::string get_categorie() const override { return "Super"; }

    // Its parameters in index order.
    static constexpr std::array<PostProcessParameterDefinition, Count> kParameters{{
        {"Gamma", 0.1f, 1.9f, 1.0f},
        {"Contrast", 0.5f, 1.5f, 1.0f},
        {"Saturation", 0.0f, 2.0f, 1.0f},
        {"Hue", -0.5f, 0.5f, 0.0f},
        {"Brightness", 0.1f, 1.9f, 1.0f},
    }};

    // The parameters of kParameters, made on first use; the same objects
    // for the life of the effect.
    const std::vector<PostProcessParameter*>& params();
    // Sets every parameter to its default (each then counts as changed).
    void resetToDefaults();
    // YES when any parameter's value differs from its default (exact float
    // comparison). Read from the parameters themselves, so the answer is
    // current also before the next run.
    bool haveChanges();

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }
    void process_ended() override {}

    // The five stages on one colour, with the given values and defaults (in
    // index order), as the pixel operation applies them.
    static RGBTriple adjust(RGBTriple c, const std::array<float, Count>& values,
                            const std::array<float, Count>& defaults);

private:
    std::vector<std::unique_ptr<PostProcessParameter>> m_params;
    std::vector<PostProcessParameter*> m_param_list;
    // Copied from the parameters once per run; the pixel loop reads only these.
    std::array<float, Count> m_values{1.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    std::array<float, Count> m_defaults{1.0f, 1.0f, 1.0f, 0.0f, 1.0f};
};
