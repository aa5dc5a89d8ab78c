#pragma once

#include <cstddef>
#include <cstdint>

// The gamma adjuster's lookup: row v (an input channel value, 0..255) times
// kGammaTableColumns plus column j holds the whole part of
// 255 * (v / 255)^(256 / j) + 0.5, capped at 255. The columns step the
// exponent's reciprocal by 1/256, so a gamma g is column g * 255 rounded and
// column 255 maps every value to itself. Column 0 (an infinite exponent)
// maps 255 to 255 and everything else to 0.
//
// Process-wide; filled by build_gamma_table (through
// ImageAdjuster::build_tables) before any adjuster reads it, and only read
// after that.
inline constexpr size_t kGammaTableRows = 256;
inline constexpr size_t kGammaTableColumns = 768;
extern uint8_t g_gamma_table[kGammaTableRows * kGammaTableColumns];

// Fills g_gamma_table (computed in double precision).
void build_gamma_table();

// The table's column for a gamma: g * 255 in single precision, rounded to the
// nearest whole number with halves away from zero (0.1 gives 26, 1.9 485),
// kept inside the table.
size_t gamma_table_column(float gamma);
