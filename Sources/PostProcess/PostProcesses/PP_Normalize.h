#pragma once

#include "PostProcess/PostProcess.h"

#include <string>

// "Normalize" (not in the catalogue): returns the photo unchanged while it
// records the range of each channel it has seen.
class PP_Normalize : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "Normalize"; }

    RGBTriple process_pixel(int x, int y, int pass) override;

    // The recorded ranges: every channel value seen, widened from 0 (the
    // fields start at 0 and are never reset, so the minimum never rises
    // above 0). Nothing in the system reads them.
    RGBTriple minimum() const { return {m_min_r, m_min_g, m_min_b}; }
    RGBTriple maximum() const { return {m_max_r, m_max_g, m_max_b}; }

private:
    // Per-pixel scratch: written by every pixel of a run. Safe only while one
    // thread computes the pixels; a run split over threads must give each its
    // own range and merge them (nothing reads these, so dropping the record
    // would also do).
    float m_min_r = 0, m_min_g = 0, m_min_b = 0;
    float m_max_r = 0, m_max_g = 0, m_max_b = 0;
};
