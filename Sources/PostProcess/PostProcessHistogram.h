#pragma once

#include <array>
#include <cstdint>

// The luminance histogram of PostProcess::build_histogram_table, one counter
// per rounded luminance 0..255. The counters are 64 bits wide: an image has
// far more than 255 pixels of one luminance, and a narrower counter would
// wrap and move the automatic low and high points.
extern std::array<uint64_t, 256> g_histogram_table;
