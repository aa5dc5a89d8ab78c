#include "PostProcess/Additional/ColorStamp.h"

#include <algorithm>
#include <cstddef>

void draw_image(const uint8_t* mask, uint8_t* dst, int mask_w, int mask_h, int dst_w, int dst_h, int mask_row,
                int dst_row, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    if (!mask || !dst || mask_w <= 0 || mask_h <= 0 || dst_w <= 0 || dst_h <= 0)
        return;
    // The mask rows and columns whose picture position lies inside.
    const long long i_begin = std::max(0LL, -static_cast<long long>(y));
    const long long i_end = std::min<long long>(mask_h, static_cast<long long>(dst_h) - y);
    const long long j_begin = std::max(0LL, -static_cast<long long>(x));
    const long long j_end = std::min<long long>(mask_w, static_cast<long long>(dst_w) - x);
    const unsigned colour[3] = {r, g, b};
    for (long long i = i_begin; i < i_end; ++i) {
        const uint8_t* m = mask + ptrdiff_t(i) * mask_row + ptrdiff_t(j_begin) * 4;
        uint8_t* d = dst + ptrdiff_t(y + i) * dst_row + ptrdiff_t(x + j_begin) * 4;
        for (long long j = j_begin; j < j_end; ++j, m += 4, d += 4) {
            const unsigned keep = m[1];
            if (keep <= 10) {
                d[1] = r;
                d[2] = g;
                d[3] = b;
            } else if (keep < 245) {
                for (int c = 0; c < 3; ++c)
                    d[c + 1] = static_cast<uint8_t>((d[c + 1] * keep + colour[c] * (255 - keep)) >> 8);
            }
        }
    }
}
