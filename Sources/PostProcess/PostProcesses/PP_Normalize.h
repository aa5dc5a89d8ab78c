#pragma once

#include "PostProcess/PostProcess.h"

#include <atomic>
#include <string>

// "Normalize" (not in the catalogue): returns the photo unchanged while it
// records the range of each channel it has seen.
class PP_Normalize : public PostProcess {
public:
    using PostProcess::PostProcess;

    std::string get_name() const override { return "Normalize"; }

    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    // The pixels are the photo's own; the range record is merged atomically,
    // and a minimum or maximum does not depend on the order it was seen in.
    bool pixels_are_independent() const override { return true; }

    // The recorded ranges: every channel value seen, widened from 0 (the
    // fields start at 0 and are never reset, so the minimum never rises
    // above 0). Nothing in the system reads them.
    RGBTriple minimum() const;
    RGBTriple maximum() const;

private:
    // Widens the record by the range [lo, hi] of some pixels.
    void record(const RGBTriple& lo, const RGBTriple& hi);

    // Written from every thread of a run, so each is widened by a
    // compare-and-swap that only ever moves it outwards.
    std::atomic<float> m_min_r{0}, m_min_g{0}, m_min_b{0};
    std::atomic<float> m_max_r{0}, m_max_g{0}, m_max_b{0};
};
