#include "PostProcess/Additional/BrushStrokePainter.h"

#include "PostProcess/Additional/ColorStamp.h"
#include "PostProcess/Additional/EdgeMap.h"
#include "PostProcess/Additional/FastBlur.h"
#include "PostProcess/Additional/RowBands.h"
#include "PostProcess/ClampToUnit.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kSizes = 4;
constexpr float kMaxStampSide = 65535.0f;

// One rescaled brush size, rows packed.
struct BrushSize {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// A stamp of a brush size with its top left corner at (x, y), in the colour r, g, b.
struct Stamp {
    const BrushSize* size;
    int x;
    int y;
    uint8_t r, g, b;
};

// Stamp side for size k (1..4) of a brush side: trunc(s * side * f * 0.5)
// with f = 1 - 0.1 k, in single precision, in the order the width and the
// height have always been computed.
float stamp_width(float s, int side, int k)
{
    const float f = 1.0f - 0.1f * static_cast<float>(k);
    return s * (static_cast<float>(side) * f) * 0.5f;
}
float stamp_height(float s, int side, int k)
{
    const float f = 1.0f - 0.1f * static_cast<float>(k);
    return s * (f * static_cast<float>(side)) * 0.5f;
}

// Bilinear rescaling of bytes 1..3 of a brush to w x h (byte 0 is left 0;
// the stamp reads byte 1 only). The second neighbour is the next pixel only
// while it is not the last one, which is how the brushes were tuned.
BrushSize rescale(const image_t& brush, int w, int h)
{
    BrushSize size;
    size.width = w;
    size.height = h;
    size.pixels.assign(size_t(w) * size_t(h) * 4, 0);
    const int bw = brush.width, bh = brush.height;
    std::vector<int> x0(static_cast<size_t>(w)), x1(static_cast<size_t>(w));
    std::vector<float> fx(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) {
        const float X = static_cast<float>(i) * static_cast<float>(bw) / static_cast<float>(w);
        const int a = std::clamp(static_cast<int>(std::floor(X)), 0, bw - 1);
        x0[size_t(i)] = a;
        x1[size_t(i)] = a < bw - 2 ? a + 1 : a;
        fx[size_t(i)] = X - static_cast<float>(a);
    }
    constexpr float kByteScale = 0.003921569f;
    for (int j = 0; j < h; ++j) {
        const float Y = static_cast<float>(j) * static_cast<float>(bh) / static_cast<float>(h);
        const int y0 = std::clamp(static_cast<int>(std::floor(Y)), 0, bh - 1);
        const int y1 = y0 < bh - 2 ? y0 + 1 : y0;
        const float fy = Y - static_cast<float>(y0);
        const uint8_t* row0 = brush.pixels + ptrdiff_t(y0) * brush.bytes_per_row;
        const uint8_t* row1 = brush.pixels + ptrdiff_t(y1) * brush.bytes_per_row;
        uint8_t* out = size.pixels.data() + size_t(j) * size_t(w) * 4;
        for (int i = 0; i < w; ++i, out += 4) {
            const float ax = fx[size_t(i)];
            const uint8_t* p00 = row0 + ptrdiff_t(x0[size_t(i)]) * 4;
            const uint8_t* p10 = row0 + ptrdiff_t(x1[size_t(i)]) * 4;
            const uint8_t* p01 = row1 + ptrdiff_t(x0[size_t(i)]) * 4;
            const uint8_t* p11 = row1 + ptrdiff_t(x1[size_t(i)]) * 4;
            for (int c = 1; c <= 3; ++c) {
                const float v = ((1.0f - ax) * (p00[c] * kByteScale) + ax * (p10[c] * kByteScale)) * (1.0f - fy) +
                    ((1.0f - ax) * (p01[c] * kByteScale) + ax * (p11[c] * kByteScale)) * fy;
                const float scaled = v * 255.0f;
                out[c] = scaled > 0.0f ? static_cast<uint8_t>(static_cast<int>(std::min(scaled, 255.0f))) : 0;
            }
        }
    }
    return size;
}

bool overlapping(const uint8_t* a, int a_row, const uint8_t* b, int b_row, int width, int height)
{
    const auto first_a = reinterpret_cast<uintptr_t>(a), first_b = reinterpret_cast<uintptr_t>(b);
    const uintptr_t last_a = first_a + uintptr_t(height - 1) * uintptr_t(a_row) + uintptr_t(width) * 4 - 1;
    const uintptr_t last_b = first_b + uintptr_t(height - 1) * uintptr_t(b_row) + uintptr_t(width) * 4 - 1;
    return first_a <= last_b && first_b <= last_a;
}

bool refuse(const char* why)
{
    fnd::log(std::string("Brush-stroke painter: ") + why);
    return false;
}

bool paint(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, const image_t* brushes,
           int n, float s, OilPaintStats* stats, int row_step)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return refuse("no picture");
    if (int64_t(src_row) < int64_t(width) * 4 || int64_t(dst_row) < int64_t(width) * 4)
        return refuse("row length shorter than the width");
    if (overlapping(src, src_row, dst, dst_row, width, height))
        return refuse("source and destination overlap");
    if (!brushes || n <= 0)
        return refuse("no brushes");
    for (int b = 0; b < n; ++b) {
        const image_t& brush = brushes[b];
        if (!brush.pixels || brush.width < kOilPaintMinimumBrushSide || brush.height < kOilPaintMinimumBrushSide ||
            int64_t(brush.bytes_per_row) < int64_t(brush.width) * 4)
            return refuse("brush too small or malformed");
    }
    if (!(s > 0.0f))
        return refuse("scale not positive");
    if (row_step <= 0)
        return refuse("row step not positive");
    // Any step from the height on paints row 0 alone. Rows of the picture and
    // of the largest stamp are taken row_step at a time.
    row_step = std::min(row_step, height);
    if (std::max<int64_t>(dst_row, int64_t(kMaxStampSide) * 4) * row_step > INT32_MAX)
        return refuse("row step too large for the picture's rows");

    // Brush sizes: four per brush, largest first.
    std::vector<BrushSize> sizes;
    sizes.reserve(size_t(n) * kSizes);
    for (int b = 0; b < n; ++b) {
        for (int k = 1; k <= kSizes; ++k) {
            const float w = stamp_width(s, brushes[b].width, k);
            const float h = stamp_height(s, brushes[b].height, k);
            if (!(w <= kMaxStampSide && h <= kMaxStampSide))
                return refuse("scale makes stamps too large");
            sizes.push_back(rescale(brushes[b], static_cast<int>(w), static_cast<int>(h)));
        }
    }
    const auto size_of = [&sizes](int brush, int index) -> const BrushSize& {
        return sizes[size_t(brush) * kSizes + size_t(index)];
    };

    // 1. Edge map, in scratch.
    std::vector<uint8_t> edges(size_t(width) * size_t(height));
    edge_map_for_painter(src, width, height, src_row, edges.data());

    const int L = size_of(0, 0).width;
    const int D = size_of(0, kSizes - 1).width;
    const int step1 = std::max(1, D / 2);
    const int D2 = D & ~1;
    const int jitter1 = std::max(1, L / 4);
    const int step2 = std::max(1, L);
    const int h2 = std::max(1, L / 2);

    if (stats) {
        *stats = OilPaintStats{};
        for (int k = 0; k < kSizes; ++k) {
            stats->size_width[k] = size_of(0, k).width;
            stats->size_height[k] = size_of(0, k).height;
        }
    }

    // The layers draw nothing on their own: they only decide the stamps, in
    // the order of the rand() draws, and the stamps are drawn afterwards.
    std::vector<Stamp> stamps;
    const auto stamp = [&](const BrushSize& size, int px, int py) {
        const uint8_t* c = src + ptrdiff_t(py) * src_row + ptrdiff_t(px) * 4;
        stamps.push_back({&size, px - (size.width >> 1), py - (size.height >> 1), c[1], c[2], c[3]});
    };

    // 2. First layer: the smallest size everywhere.
    for (long long y = 0; y <= static_cast<long long>(height) + D2; y += step1) {
        for (long long x = 0; x <= static_cast<long long>(width) + D2; x += step1) {
            const int b = std::rand() % n;
            const int px = clamp_index(x - std::rand() % jitter1, width);
            const int py = clamp_index(y - std::rand() % jitter1, height);
            stamp(size_of(b, kSizes - 1), px, py);
            if (stats)
                ++stats->first_layer_stamps;
        }
    }

    // 3. Second layer: the size follows the edge strength of each cell.
    unsigned level = 0;
    for (long long y = 0; y <= static_cast<long long>(height) + L; y += step2) {
        for (long long x = 0; x <= static_cast<long long>(width) + L; x += step2) {
            const int b = std::rand() % n;
            uint64_t sum = 0, count = 0;
            const long long x_end = std::min<long long>(x + h2, width);
            const long long y_end = std::min<long long>(y + h2, height);
            for (long long j = y; j < y_end; ++j) {
                const uint8_t* e = edges.data() + size_t(j) * size_t(width);
                for (long long i = x; i < x_end; ++i)
                    sum += e[i];
                count += x_end > x ? uint64_t(x_end - x) : 0;
            }
            if (count != 0)
                level = static_cast<unsigned>((sum * kSizes) / (count * 255));
            const long long p = std::rand();
            const long long q = std::rand();
            const int px = clamp_index(x + h2 - p % h2, width);
            const int py = clamp_index(y + h2 - q % h2, height);
            const int index = kSizes - 1 - static_cast<int>(std::min(level, 3u));
            stamp(size_of(b, index), px, py);
            if (stats)
                ++stats->second_layer_stamps[index];
        }
    }

    // 4. Base layer, laid only now that the large allocations are made, so a
    // refusal for want of memory leaves the destination untouched.
    fast_blur_argb(src, dst, width, height, src_row, dst_row, static_cast<int>(10.0f * s), static_cast<int>(10.0f * s),
                   row_step);

    // 5. The stamps, in bands of rows: a band draws every stamp, in order,
    // cut to its rows, so each pixel sees the stamps that cover it in the
    // order the layers made them, whichever band it lies in. Then the band's
    // rows are made opaque. A band's start reads the whole list, about a
    // row's work for every `width` stamps.
    const int restart_rows = static_cast<int>(stamps.size() / size_t(width));
    // The first row at or after `row` that is drawn (a multiple of row_step).
    const auto drawn_from = [row_step](long long row) {
        return static_cast<int>((row + row_step - 1) / row_step * row_step);
    };
    for_each_row_band(height, restart_rows, [&](int first, int end) {
        // The band's drawn rows as a picture of their own: one row of it
        // every row_step rows of the destination, and of each stamp the rows
        // that land on them.
        const int top = drawn_from(first);
        if (top >= end)
            return;
        const int rows = (end - 1 - top) / row_step + 1;
        uint8_t* band = dst + ptrdiff_t(top) * dst_row;
        for (const Stamp& laid : stamps) {
            const int from = drawn_from(std::max(laid.y, top));
            const int to = std::min(laid.y + laid.size->height, end);
            if (from >= to)
                continue;
            const int mask_row = laid.size->width * 4;
            draw_image(laid.size->pixels.data() + ptrdiff_t(from - laid.y) * mask_row, band, laid.size->width,
                       (to - 1 - from) / row_step + 1, width, rows, mask_row * row_step, dst_row * row_step, laid.x,
                       (from - top) / row_step, laid.r, laid.g, laid.b);
        }
        for (int y = top; y < end; y += row_step) {
            uint8_t* p = dst + ptrdiff_t(y) * dst_row;
            for (int x = 0; x < width; ++x)
                p[size_t(x) * 4] = 255;
        }
    });
    return true;
}

}  // namespace

bool oil_paint_filter(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row,
                      const image_t* brushes, int n, float s, OilPaintStats* stats, int row_step)
{
    // The edge map and the list of stamps grow with the picture (and the
    // stamps as the scale shrinks).
    try {
        return paint(src, dst, width, height, src_row, dst_row, brushes, n, s, stats, row_step);
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory for the edge map and the stamps");
    }
}
