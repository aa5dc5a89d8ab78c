#pragma once

#include "PostProcess/PostProcess.h"

#include <array>
#include <cstdint>
#include <string>

// "Invert Image": the negative of the photo after a contrast around mid grey.
class PP_Invert : public PostProcess {
public:
    using PostProcess::PostProcess;

    static constexpr std::string_view kName = "Invert Image";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Color Fantasy"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 0.5f, 2.0f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same per channel, from a table by byte.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }
    const std::array<uint8_t, 256>* stored_channel_bytes() const override { return &m_stored; }

private:
    // The parameter's value, which cannot change during a run (the main
    // screen waits for the worker before it changes values): read once here
    // instead of at every pixel.
    float m_contrast = 1.0f;
    std::array<float, 256> m_channel{};   // the run's look of every byte
    std::array<uint8_t, 256> m_stored{};  // the bytes stored for it
};
