#include "PostProcess/Additional/VariableBlur.h"

#include "PostProcess/Additional/ExactDivider.h"
#include "PostProcess/Additional/PixelLanes.h"
#include "PostProcess/Additional/RowBands.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool overlaps(const uint8_t* a, int a_row, const uint8_t* b, int b_row, int width, int height)
{
    const auto first_a = reinterpret_cast<uintptr_t>(a), first_b = reinterpret_cast<uintptr_t>(b);
    const uintptr_t last_a = first_a + uintptr_t(height - 1) * uintptr_t(a_row) + uintptr_t(width) * 4 - 1;
    const uintptr_t last_b = first_b + uintptr_t(height - 1) * uintptr_t(b_row) + uintptr_t(width) * 4 - 1;
    return first_a <= last_b && first_b <= last_a;
}

// A packed copy of the source when it overlaps the destination.
std::vector<uint8_t> detach_source(const uint8_t*& src, int& src_row, const uint8_t* dst, int dst_row, int width,
                                   int height)
{
    std::vector<uint8_t> copy;
    if (!overlaps(src, src_row, dst, dst_row, width, height))
        return copy;
    const size_t row_bytes = size_t(width) * 4;
    copy.resize(row_bytes * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy(src + ptrdiff_t(y) * src_row, src + ptrdiff_t(y) * src_row + row_bytes,
                  copy.data() + size_t(y) * row_bytes);
    src = copy.data();
    src_row = static_cast<int>(row_bytes);
    return copy;
}

bool valid(const uint8_t* src, const uint8_t* dst, int width, int height, int src_row, int dst_row)
{
    return src && dst && width > 0 && height > 0 && src_row >= width * 4 && dst_row >= width * 4;
}

// A half-size beyond the picture selects the same pixels as the picture's
// size; capping it keeps the window arithmetic inside int.
int cap_half(long long h, int width, int height)
{
    const long long cap = std::max(width, height);
    return static_cast<int>(std::min(h, cap));
}

// Integer means sum / count of byte sums (so every mean is below 256) over
// windows of count < 2^31 pixels, by a multiplication with the reciprocal
// kept for the last count. The product p is within 2^-43 of sum / count,
// which is either a whole number or at least 2^-31 below the next one, so
// the truncation of p is the quotient or, when p falls just short of a
// whole quotient, one less, which the check puts right.
class MeanDivider {
public:
    uint8_t operator()(int64_t sum, int64_t count)
    {
        if (count != m_count) {
            m_count = count;
            m_reciprocal = 1.0 / double(count);
        }
        int64_t q = static_cast<int64_t>(double(sum) * m_reciprocal);
        if ((q + 1) * count <= sum)
            ++q;
        return static_cast<uint8_t>(q);
    }

private:
    int64_t m_count = 0;
    double m_reciprocal = 0;
};

// Running totals of R, G and B over the columns [lo, hi) of one row, taken
// from per-column sums of four lanes (A, R, G, B), with the number of pixels
// they cover.
struct RowWindow {
    int lo = 0;
    int hi = 0;
    int64_t sum[3] = {0, 0, 0};
    int64_t count = 0;

    void add(const int* lanes, int64_t pixels)
    {
        for (int c = 0; c < 3; ++c)
            sum[c] += lanes[c + 1];
        count += pixels;
    }

    void remove(const int* lanes, int64_t pixels)
    {
        for (int c = 0; c < 3; ++c)
            sum[c] -= lanes[c + 1];
        count -= pixels;
    }

    void store_means(uint8_t* p, MeanDivider& mean) const
    {
        if (count <= 0)
            return;
        p[1] = mean(sum[0], count);
        p[2] = mean(sum[1], count);
        p[3] = mean(sum[2], count);
    }
};

const uint8_t* row_at(const uint8_t* src, int src_row, int y) { return src + ptrdiff_t(y) * src_row; }

// Radial rows [first, end), those with y % row_step == 0. Column x keeps
// the four-lane sums of its rows [lo[x], hi[x]); the windows start afresh at
// the band's first row (their sums are those of the rows inside, however
// they got there), so any split of the rows gives the same bytes.
void radial_rows(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, const int* rx,
                 const int* ry, int first, int end, int row_step)
{
    std::vector<int> sums(size_t(width) * 4), lo(static_cast<size_t>(width)), hi(static_cast<size_t>(width)),
        halves(static_cast<size_t>(width));
    bool fresh = true;
    for (int y = first; y < end; ++y) {
        if (y % row_step != 0)
            continue;
        for (int x = 0; x < width; ++x) {
            const int h = cap_half((static_cast<long long>(rx[x]) + ry[y]) / 2, width, height);
            halves[size_t(x)] = h;
            const int new_lo = std::max(0, y - h), new_hi = std::min(height, y + h + 1);
            int& l = lo[size_t(x)];
            int& u = hi[size_t(x)];
            if (fresh)
                l = u = new_lo;
            const uint8_t* column = src + ptrdiff_t(x) * 4;
            const auto pixel = [column, src_row](int row) { return pixel_lanes(column + ptrdiff_t(row) * src_row); };
            PixelLanes s = load_lanes(sums.data() + size_t(x) * 4);
            // Mostly one row enters and one leaves.
            while (u < new_hi && l < new_lo)
                s += pixel(u++) - pixel(l++);
            while (u < new_hi)
                s += pixel(u++);
            while (l > new_lo)
                s += pixel(--l);
            while (l < new_lo)
                s -= pixel(l++);
            while (u > new_hi)
                s -= pixel(--u);
            store_lanes(sums.data() + size_t(x) * 4, s);
        }
        fresh = false;
        // The row window around x reaches as far as column x's own half-size.
        RowWindow window;
        MeanDivider mean;
        const auto lanes = [&sums](int x) { return sums.data() + size_t(x) * 4; };
        const auto pixels = [&](int x) { return hi[size_t(x)] - lo[size_t(x)]; };
        uint8_t* out = dst + ptrdiff_t(y) * dst_row;
        for (int x = 0; x < width; ++x) {
            const int h = halves[size_t(x)];
            const int new_lo = std::max(0, x - h), new_hi = std::min(width, x + h + 1);
            for (; window.hi < new_hi; ++window.hi)
                window.add(lanes(window.hi), pixels(window.hi));
            while (window.lo > new_lo) {
                --window.lo;
                window.add(lanes(window.lo), pixels(window.lo));
            }
            for (; window.lo < new_lo; ++window.lo)
                window.remove(lanes(window.lo), pixels(window.lo));
            while (window.hi > new_hi) {
                --window.hi;
                window.remove(lanes(window.hi), pixels(window.hi));
            }
            window.store_means(out + ptrdiff_t(x) * 4, mean);
        }
    }
}

// One tilt-shift output row from the column sums S of its `rows` rows: the
// mean of the columns within h of each pixel.
void tilt_row(const int* S, uint8_t* out, int width, int h, int rows)
{
    RowWindow window;
    MeanDivider mean;
    window.hi = std::min(width, h + 1);
    for (int x = 0; x < window.hi; ++x)
        window.add(S + ptrdiff_t(x) * 4, rows);
    int x = 0;
    // One pixel, then one step along the row: column x + h + 1 enters,
    // column x - h leaves.
    const auto pixel_and_step = [&] {
        window.store_means(out + ptrdiff_t(x) * 4, mean);
        if (x + h + 1 < width)
            window.add(S + ptrdiff_t(window.hi++) * 4, rows);
        if (x - h >= 0)
            window.remove(S + ptrdiff_t(window.lo++) * 4, rows);
        ++x;
    };
    // Inside, for x in [h, width - h - 1), the window is whole on both sides
    // after the step too, so all its pixels have the one size, and the
    // divider of that size takes the four lanes at once where they fit.
    const int inside_first = std::min(h, width), inside_end = width - h - 1;
    while (x < inside_first)
        pixel_and_step();
    if (x < inside_end) {
        const uint64_t size = uint64_t(rows) * uint64_t(2 * int64_t(h) + 1);
        const ExactDivider divide(size, size * 255);
        if (lanes_fit(divide)) {
            // Lane 0 is the window's A sum, carried along and never stored.
            int32_t alpha = 0;
            for (int i = x - h; i <= x + h; ++i)
                alpha += S[ptrdiff_t(i) * 4];
            PixelLanes T = {alpha, int32_t(window.sum[0]), int32_t(window.sum[1]), int32_t(window.sum[2])};
            for (; x < inside_end; ++x) {
                store_rgb(out + ptrdiff_t(x) * 4, lane_quotients(T, divide));
                T += load_lanes(S + ptrdiff_t(x + h + 1) * 4) - load_lanes(S + ptrdiff_t(x - h) * 4);
            }
            for (int c = 0; c < 3; ++c)
                window.sum[c] = T[c + 1];
            window.lo = x - h;
            window.hi = x + h + 1;
        }
    }
    while (x < width)
        pixel_and_step();
}

// Tilt-shift rows [first, end), those with y % row_step == 0, the
// half-size of row y in halves[y]. All columns share the rows [lo, hi), so
// their sums move a whole row at a time; they start afresh at the band's
// first row, so any split of the rows gives the same bytes.
void tilt_rows(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, const int* halves,
               int first, int end, int row_step)
{
    const ptrdiff_t lanes = ptrdiff_t(width) * 4;
    std::vector<int> sums(static_cast<size_t>(lanes));
    int* S = sums.data();
    const auto row = [src, src_row](int y) { return row_at(src, src_row, y); };
    int lo = 0, hi = 0;
    bool fresh = true;
    for (int y = first; y < end; ++y) {
        if (y % row_step != 0)
            continue;
        const int h = halves[y];
        const int new_lo = std::max(0, y - h), new_hi = std::min(height, y + h + 1);
        if (fresh)
            lo = hi = new_lo;
        fresh = false;
        while (hi < new_hi && lo < new_lo)
            add_byte_difference(S, row(hi++), row(lo++), lanes);
        while (hi < new_hi)
            add_byte_difference(S, row(hi++), nullptr, lanes);
        while (lo > new_lo)
            add_byte_difference(S, row(--lo), nullptr, lanes);
        while (lo < new_lo)
            add_byte_difference(S, nullptr, row(lo++), lanes);
        while (hi > new_hi)
            add_byte_difference(S, nullptr, row(--hi), lanes);
        tilt_row(S, dst + ptrdiff_t(y) * dst_row, width, h, hi - lo);
    }
}

}  // namespace

int variable_blur_radius(long long delta, int max_radius, int focus, int width, bool radial)
{
    if (max_radius <= 0 || delta <= focus)
        return 0;
    const double half = std::max(width / 2, 1);
    double r = double(max_radius) * double(delta - focus) / half;
    if (radial)
        r = r * 0.2;
    r = std::floor(r);
    if (!(r < double(max_radius)))
        return max_radius;
    return r > 0 ? static_cast<int>(r) : 0;
}

void blur_radial_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int cx, int cy,
                      int max_radius, int focus, int row_step)
{
    if (!valid(src, dst, width, height, src_row, dst_row) || row_step <= 0)
        return;
    const std::vector<uint8_t> copy = detach_source(src, src_row, dst, dst_row, width, height);

    std::vector<int> rx(static_cast<size_t>(width)), ry(static_cast<size_t>(height));
    for (int x = 0; x < width; ++x)
        rx[size_t(x)] =
            variable_blur_radius(std::llabs(static_cast<long long>(x) - cx), max_radius, focus, width, true);
    for (int y = 0; y < height; ++y)
        ry[size_t(y)] =
            variable_blur_radius(std::llabs(static_cast<long long>(y) - cy), max_radius, focus, width, true);

    // A band starts by filling every column's window, as high as twice the
    // largest half-size; a pixel added there costs about a quarter of an
    // output pixel.
    const long long widest =
        (static_cast<long long>(*std::max_element(rx.begin(), rx.end())) + *std::max_element(ry.begin(), ry.end())) / 2;
    const int restart = static_cast<int>(
        std::min(2 * static_cast<long long>(cap_half(widest, width, height)) + 1, static_cast<long long>(height)) / 4);
    for_each_row_band(height, restart, [&](int first, int end) {
        radial_rows(src, dst, width, height, src_row, dst_row, rx.data(), ry.data(), first, end, row_step);
    });
}

void blur_vertical_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int cy,
                        int max_radius, int focus, int row_step)
{
    if (!valid(src, dst, width, height, src_row, dst_row) || row_step <= 0)
        return;
    const std::vector<uint8_t> copy = detach_source(src, src_row, dst, dst_row, width, height);

    std::vector<int> halves(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const int r = variable_blur_radius(std::llabs(static_cast<long long>(y) - cy), max_radius, focus, width, false);
        halves[size_t(y)] = cap_half(r / 2, width, height);
    }
    // A band starts by adding up the rows of its first window; a row added
    // costs about an eighth of an output row.
    const int widest = *std::max_element(halves.begin(), halves.end());
    const int restart =
        static_cast<int>(std::min(2 * static_cast<long long>(widest) + 1, static_cast<long long>(height)) / 8);
    for_each_row_band(height, restart, [&](int first, int end) {
        tilt_rows(src, dst, width, height, src_row, dst_row, halves.data(), first, end, row_step);
    });
}
