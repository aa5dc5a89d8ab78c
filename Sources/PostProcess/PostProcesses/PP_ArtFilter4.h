#pragma once

#include "PostProcess/PostProcess.h"

#include <array>
#include <cstdint>
#include <string>

// "Posterize": each channel is cut down to Amount + 1 even levels
// (0, 1/n, ..., 1), truncating toward the level below.
class PP_ArtFilter4 : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Posterize";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Art"; }

    static constexpr PostProcessParameterTable kParameters{// Amount: the number of steps above black.
                                                           {"Amount", 2.0f, 8.0f, 5.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same per channel, from a table by byte.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }
    const std::array<uint8_t, 256>* stored_channel_bytes() const override { return &m_stored; }

    // The level count a run uses for an Amount: its whole part, at least 1.
    // An Amount below 1 (a preset or saved value from outside the slider's
    // range) would divide by zero; one level is the coarsest meaningful step.
    static int levelsForAmount(float amount);

private:
    int m_amount = 5;                     // the run's level count, set by prepare_for_process
    std::array<float, 256> m_channel{};   // the run's level of every byte
    std::array<uint8_t, 256> m_stored{};  // the bytes stored for it
};
