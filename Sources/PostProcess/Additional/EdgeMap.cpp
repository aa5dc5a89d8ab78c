#include "PostProcess/Additional/EdgeMap.h"

#include <cstddef>
#include <vector>

namespace {

// R + G + B of every pixel of row y, columns read through `column`.
template <typename Column>
void row_sums(const uint8_t* src, int w, int src_row, int y, Column column, int* out)
{
    const uint8_t* row = src + size_t(y) * size_t(src_row);
    for (int x = 0; x < w; ++x) {
        const uint8_t* p = row + size_t(column(x)) * 4;
        out[x] = p[1] + p[2] + p[3];
    }
}

}  // namespace

void edge_map_for_blur(const uint8_t* src, int w, int h, int src_row, uint8_t* out)
{
    if (!src || !out || w <= 0 || h <= 0)
        return;
    const int last = w - 1;
    const auto column = [last](int x) { return (x == last && last > 0) ? last - 1 : x; };
    // Three rolling rows of sums: above, current, below.
    std::vector<int> sums(size_t(w) * 3);
    int* up = sums.data();
    int* mid = up + w;
    int* down = mid + w;
    row_sums(src, w, src_row, 0, column, mid);
    for (int y = 0; y < h; ++y) {
        const bool has_up = y > 0;
        const bool has_down = y + 1 < h;
        if (has_down)
            row_sums(src, w, src_row, y + 1, column, down);
        uint8_t* o = out + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const int p = mid[x];
            const bool has_left = x > 0;
            const bool has_right = x < last;
            const int l = has_left ? mid[x - 1] : p;
            const int r = has_right ? mid[x + 1] : p;
            const int u = has_up ? up[x] : p;
            const int d = has_down ? down[x] : p;
            const int ul = has_up && has_left ? up[x - 1] : p;
            const int ur = has_up && has_right ? up[x + 1] : p;
            const int dl = has_down && has_left ? down[x - 1] : p;
            const int dr = has_down && has_right ? down[x + 1] : p;
            o[x] = edge_map_detail::edge_level(ul, u, ur, l, r, dl, d, dr);
        }
        int* recycled = up;
        up = mid;
        mid = down;
        down = recycled;
    }
}

void edge_map_for_painter(const uint8_t* src, int w, int h, int src_row, uint8_t* out)
{
    if (!src || !out || w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; ++y) {
        uint8_t* o = out + size_t(y) * size_t(w);
        if (y == 0 || y == h - 1 || w < 3) {
            for (int x = 0; x < w; ++x)
                o[x] = 255;
        }
    }
    if (w < 3 || h < 3)
        return;
    const auto column = [](int x) { return x; };
    std::vector<int> sums(size_t(w) * 3);
    int* up = sums.data();
    int* mid = up + w;
    int* down = mid + w;
    row_sums(src, w, src_row, 0, column, up);
    row_sums(src, w, src_row, 1, column, mid);
    for (int y = 1; y < h - 1; ++y) {
        row_sums(src, w, src_row, y + 1, column, down);
        uint8_t* o = out + size_t(y) * size_t(w);
        o[0] = 255;
        o[w - 1] = 255;
        for (int x = 1; x < w - 1; ++x)
            o[x] = edge_map_detail::edge_level(up[x - 1], up[x], up[x + 1], mid[x - 1], mid[x + 1], down[x - 1],
                                               down[x], down[x + 1]);
        int* recycled = up;
        up = mid;
        mid = down;
        down = recycled;
    }
}
