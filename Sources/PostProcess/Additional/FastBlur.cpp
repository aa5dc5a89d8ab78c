#include "PostProcess/Additional/FastBlur.h"

#include "PostProcess/Additional/EdgeMap.h"
#include "PostProcess/Additional/ExactDivider.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

int clamp_radius(int r)
{
    return std::clamp(r, 0, kFastBlurMaxRadius);
}

// The byte range [first, last] a strided picture occupies.
struct Span {
    uintptr_t first;
    uintptr_t last;
};

Span span_of(const uint8_t* p, int width, int height, int row, int step, int channels_after)
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(p);
    return {base, base + uintptr_t(height - 1) * uintptr_t(row) + uintptr_t(width - 1) * uintptr_t(step) +
                      uintptr_t(channels_after)};
}

bool overlaps(Span a, Span b)
{
    return a.first <= b.last && b.first <= a.last;
}

// The blur itself over N interleaved channels: channel c of pixel (x, y) of
// the source is src[y * src_row + x * src_step + offsets[c]], likewise for the
// destination. S holds the N * width column sums, S[x * N + c].
template <int N>
void box_blur(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int src_step,
              int dst_step, const int (&offsets)[N], int ry, int rx, int* S)
{
    const auto at = [&](int x, int y) { return src + ptrdiff_t(y) * src_row + ptrdiff_t(x) * src_step; };

    // Vertical windows of row 0: rows -ry..ry clamped, so row 0 counts ry + 1
    // times, rows 1..ry once each (as far as they exist) and the last row
    // once more for every index past it.
    const int inside = std::min(ry, height - 1);
    const int past = ry - (height - 1);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < N; ++c)
            S[x * N + c] = (ry + 1) * at(x, 0)[offsets[c]];
    for (int m = 1; m <= inside; ++m)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < N; ++c)
                S[x * N + c] += at(x, m)[offsets[c]];
    if (past > 0)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < N; ++c)
                S[x * N + c] += past * at(x, height - 1)[offsets[c]];

    const uint64_t window = uint64_t(2 * int64_t(ry) + 1) * uint64_t(2 * int64_t(rx) + 1);
    const ExactDivider divide(window, window * 255);
    const int h_inside = std::min(rx, width - 1);
    const int64_t h_past = int64_t(rx) - (width - 1);

    // One output row from the running sums; the divider's path is chosen
    // once per pass so the inner loop does not branch on it.
    const auto output_row = [&](uint8_t* out, int64_t (&T)[N], auto quotient) {
        for (int x = 0; x < width; ++x) {
            const int enter = std::min(x + rx + 1, width - 1) * N;
            const int leave = std::max(x - rx, 0) * N;
            uint8_t* o = out + ptrdiff_t(x) * dst_step;
#pragma GCC unroll 4
            for (int c = 0; c < N; ++c) {
                o[offsets[c]] = static_cast<uint8_t>(quotient(uint64_t(T[c])));
                T[c] += S[enter + c] - S[leave + c];
            }
        }
    };
    const uint64_t multiplier = divide.multiplier();
    const int shift = divide.shift();
    const auto by_multiply = [multiplier, shift](uint64_t n) { return (n * multiplier) >> shift; };
    const auto by_division = [&divide](uint64_t n) { return divide(n); };

    for (int y = 0; y < height; ++y) {
        int64_t T[N];
        for (int c = 0; c < N; ++c) {
            int64_t t = int64_t(rx + 1) * S[c];
            for (int m = 1; m <= h_inside; ++m)
                t += S[m * N + c];
            if (h_past > 0)
                t += h_past * S[(width - 1) * N + c];
            T[c] = t;
        }
        uint8_t* out = dst + ptrdiff_t(y) * dst_row;
        if (divide.fast())
            output_row(out, T, by_multiply);
        else
            output_row(out, T, by_division);
        if (y + 1 == height)
            break;
        const uint8_t* in_row = at(0, std::min(y + ry + 1, height - 1));
        const uint8_t* out_row = at(0, std::max(y - ry, 0));
        for (int x = 0; x < width; ++x) {
            const uint8_t* a = in_row + ptrdiff_t(x) * src_step;
            const uint8_t* b = out_row + ptrdiff_t(x) * src_step;
#pragma GCC unroll 4
            for (int c = 0; c < N; ++c)
                S[x * N + c] += a[offsets[c]] - b[offsets[c]];
        }
    }
}

// A copy of the rows the blur reads (pixel_bytes bytes from the last pixel's
// start), when the source overlaps the destination. The blur then reads the
// copy with the same pixel step and offsets; `src_row` becomes its row length.
std::vector<uint8_t> copy_source(const uint8_t*& src, int width, int height, int& src_row, int src_step,
                                 int pixel_bytes)
{
    const size_t row_bytes = size_t(width - 1) * size_t(src_step) + size_t(pixel_bytes);
    std::vector<uint8_t> copy(size_t(height) * row_bytes);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = src + ptrdiff_t(y) * src_row;
        std::copy(from, from + row_bytes, copy.data() + size_t(y) * row_bytes);
    }
    src = copy.data();
    src_row = static_cast<int>(row_bytes);
    return copy;
}

}  // namespace

void fast_blur(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int src_step,
               int dst_step, int ry, int rx, int* scratch)
{
    if (!src || !dst || width <= 0 || height <= 0 || src_row <= 0 || dst_row <= 0 || src_step <= 0 || dst_step <= 0)
        return;
    std::vector<int> own;
    if (!scratch) {
        own.resize(size_t(width));
        scratch = own.data();
    }
    std::vector<uint8_t> copy;
    if (overlaps(span_of(src, width, height, src_row, src_step, 0), span_of(dst, width, height, dst_row, dst_step, 0)))
        copy = copy_source(src, width, height, src_row, src_step, 1);
    const int offsets[1] = {0};
    box_blur<1>(src, dst, width, height, src_row, dst_row, src_step, dst_step, offsets, clamp_radius(ry),
                clamp_radius(rx), scratch);
}

void fast_blur_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int ry,
                    int rx)
{
    if (!src || !dst || width <= 0 || height <= 0 || src_row <= 0 || dst_row <= 0)
        return;
    std::vector<uint8_t> copy;
    if (overlaps(span_of(src, width, height, src_row, 4, 3), span_of(dst, width, height, dst_row, 4, 3)))
        copy = copy_source(src, width, height, src_row, 4, 4);
    std::vector<int> sums(size_t(width) * 3);
    const int offsets[3] = {1, 2, 3};
    box_blur<3>(src, dst, width, height, src_row, dst_row, 4, 4, offsets, clamp_radius(ry), clamp_radius(rx),
                sums.data());
}

void fast_blur_ed_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int ry,
                       int rx)
{
    if (!src || !dst || width <= 0 || height <= 0 || src_row <= 0 || dst_row <= 0)
        return;
    // The whole map is built before the destination is written, so the
    // destination may even be the source.
    std::vector<uint8_t> edges(size_t(width) * size_t(height));
    edge_map_for_blur(src, width, height, src_row, edges.data());
    std::vector<int> sums(static_cast<size_t>(width));
    fast_blur(edges.data(), dst + 1, width, height, width, dst_row, 1, 4, ry, rx, sums.data());
    for (int y = 0; y < height; ++y) {
        uint8_t* p = dst + ptrdiff_t(y) * dst_row;
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = 255;
            p[2] = p[1];
            p[3] = p[1];
        }
    }
}
