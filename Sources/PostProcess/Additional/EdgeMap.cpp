#include "PostProcess/Additional/EdgeMap.h"

#include "PostProcess/Additional/RowBands.h"

#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// R + G + B of every pixel of row y.
void row_sums(const uint8_t* src, int w, int src_row, int y, int* out)
{
    const uint8_t* row = src + size_t(y) * size_t(src_row);
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: A masked off, byte pairs summed by madd, then
    // the two pair sums of each pixel added.
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgb = _mm_set1_epi32(int(0xFFFFFF00u));
    const __m128i ones = _mm_set1_epi16(1);
    for (; x + 4 <= w; x += 4) {
        const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(x) * 4)), rgb);
        const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), ones));
        const __m128 b = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(v, zero), ones));
        const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_add_epi32(even, odd));
    }
#endif
    for (; x < w; ++x) {
        const uint8_t* p = row + size_t(x) * 4;
        out[x] = p[1] + p[2] + p[3];
    }
}

// The levels of pixels [x0, x1) of a row whose eight neighbours all exist,
// from the sums of the rows above, at and below it.
void inner_levels(const int* up, const int* mid, const int* down, uint8_t* o, int x0, int x1)
{
    int x = x0;
#if defined(__SSE2__)
    // Four pixels at a time with the same arithmetic: the gradients in int,
    // their squares and sum in float, where all are exact (below 2^24) as
    // they are in int, and the correctly rounded square root that sqrtf is.
    const auto at = [](const int* sums, int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i)); };
    const __m128 max_level = _mm_set1_ps(255.0f);
    const __m128i white = _mm_set1_epi32(255);
    for (; x + 4 <= x1; x += 4) {
        const __m128i ul = at(up, x - 1), u = at(up, x), ur = at(up, x + 1);
        const __m128i l = at(mid, x - 1), r = at(mid, x + 1);
        const __m128i dl = at(down, x - 1), d = at(down, x), dr = at(down, x + 1);
        const __m128i diagonal = _mm_sub_epi32(_mm_sub_epi32(ul, dr), _mm_sub_epi32(ur, dl));  // ul - ur + dl - dr
        const __m128i anti = _mm_sub_epi32(_mm_add_epi32(ul, ur), _mm_add_epi32(dl, dr));      // ul + ur - dl - dr
        const __m128i gx = _mm_srai_epi32(_mm_add_epi32(_mm_slli_epi32(_mm_sub_epi32(l, r), 1), diagonal), 1);
        const __m128i gy = _mm_srai_epi32(_mm_add_epi32(_mm_slli_epi32(_mm_sub_epi32(u, d), 1), anti), 1);
        const __m128 fx = _mm_cvtepi32_ps(gx), fy = _mm_cvtepi32_ps(gy);
        const __m128 m = _mm_min_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(fx, fx), _mm_mul_ps(fy, fy))), max_level);
        const __m128i level = _mm_sub_epi32(white, _mm_cvttps_epi32(m));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(level, level), level);
        const int32_t four = _mm_cvtsi128_si32(bytes);
        std::memcpy(o + x, &four, sizeof four);
    }
#endif
    for (; x < x1; ++x)
        o[x] = edge_map_detail::edge_level(up[x - 1], up[x], up[x + 1], mid[x - 1], mid[x + 1], down[x - 1], down[x],
                                           down[x + 1]);
}

// Three rolling rows of channel sums (above, current, below) over a band of
// rows, started afresh at the band's first row.
struct RollingSums {
    explicit RollingSums(int w) : sums(size_t(w) * 3), up(sums.data()), mid(up + w), down(mid + w) {}

    void advance()
    {
        int* recycled = up;
        up = mid;
        mid = down;
        down = recycled;
    }

    std::vector<int> sums;  // first: the row pointers point into it
    int* up;
    int* mid;
    int* down;
};

void blur_map_rows(const uint8_t* src, int w, int h, int src_row, uint8_t* out, int first, int end)
{
    const int last = w - 1;
    // The last column is read as the one before it.
    const auto sums_of_row = [&](int y, int* sums) {
        row_sums(src, w, src_row, y, sums);
        if (last > 0)
            sums[last] = sums[last - 1];
    };
    RollingSums rows(w);
    if (first > 0)
        sums_of_row(first - 1, rows.up);
    sums_of_row(first, rows.mid);
    for (int y = first; y < end; ++y) {
        const bool has_up = y > 0;
        const bool has_down = y + 1 < h;
        if (has_down)
            sums_of_row(y + 1, rows.down);
        const int* up = rows.up;
        const int* mid = rows.mid;
        const int* down = rows.down;
        uint8_t* o = out + size_t(y) * size_t(w);
        // A neighbour outside the picture counts as the pixel itself.
        const auto border_level = [&](int x) {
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
            return edge_map_detail::edge_level(ul, u, ur, l, r, dl, d, dr);
        };
        if (has_up && has_down && w > 2) {
            o[0] = border_level(0);
            inner_levels(up, mid, down, o, 1, last);
            o[last] = border_level(last);
        } else {
            for (int x = 0; x < w; ++x)
                o[x] = border_level(x);
        }
        rows.advance();
    }
}

void painter_map_rows(const uint8_t* src, int w, int h, int src_row, uint8_t* out, int first, int end)
{
    const auto white = [out, w](int y) { std::memset(out + size_t(y) * size_t(w), 255, size_t(w)); };
    if (w < 3 || h < 3) {
        for (int y = first; y < end; ++y)
            white(y);
        return;
    }
    // The outermost rows are white; the rows between have all neighbours.
    if (first == 0)
        white(first++);
    const bool reaches_last = end == h;
    if (reaches_last)
        --end;
    if (first < end) {
        RollingSums rows(w);
        row_sums(src, w, src_row, first - 1, rows.up);
        row_sums(src, w, src_row, first, rows.mid);
        for (int y = first; y < end; ++y) {
            row_sums(src, w, src_row, y + 1, rows.down);
            uint8_t* o = out + size_t(y) * size_t(w);
            o[0] = 255;
            o[w - 1] = 255;
            inner_levels(rows.up, rows.mid, rows.down, o, 1, w - 1);
            rows.advance();
        }
    }
    if (reaches_last)
        white(h - 1);
}

}  // namespace

void edge_map_for_blur(const uint8_t* src, int w, int h, int src_row, uint8_t* out)
{
    if (!src || !out || w <= 0 || h <= 0)
        return;
    // A band starts with the sums of the rows around its first one.
    for_each_row_band(h, 1, [&](int first, int end) { blur_map_rows(src, w, h, src_row, out, first, end); });
}

void edge_map_for_painter(const uint8_t* src, int w, int h, int src_row, uint8_t* out)
{
    if (!src || !out || w <= 0 || h <= 0)
        return;
    for_each_row_band(h, 1, [&](int first, int end) { painter_map_rows(src, w, h, src_row, out, first, end); });
}
