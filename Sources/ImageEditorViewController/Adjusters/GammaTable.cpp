#include "ImageEditorViewController/Adjusters/GammaTable.h"

#include <algorithm>
#include <cmath>

uint8_t g_gamma_table[kGammaTableRows * kGammaTableColumns];

void build_gamma_table()
{
    for (size_t v = 0; v < kGammaTableRows; ++v) {
        uint8_t* row = g_gamma_table + v * kGammaTableColumns;
        row[0] = v == 255 ? 255 : 0;
        const double base = double(v) / 255.0;
        for (size_t j = 1; j < kGammaTableColumns; ++j) {
            const double value = 255.0 * std::pow(base, 256.0 / double(j)) + 0.5;
            row[j] = uint8_t(std::min(255.0, std::floor(value)));
        }
    }
}

size_t gamma_table_column(float gamma)
{
    const long column = std::lround(gamma * 255.0f);
    return size_t(std::clamp<long>(column, 0, long(kGammaTableColumns) - 1));
}
